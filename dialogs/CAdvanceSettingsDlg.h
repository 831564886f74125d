#pragma once

#include <QDialog>

class QCheckBox;

// "Advance Settings": one question, asked afresh each time (the box starts cleared).
class CAdvanceSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAdvanceSettingsDlg(QWidget* parent = nullptr);

    unsigned char m_bAdvanceScan = 0;

    int exec() override;
    QCheckBox* CheckBox() const { return m_box; }

protected:
    void accept() override;

private:
    QCheckBox* m_box;
};
