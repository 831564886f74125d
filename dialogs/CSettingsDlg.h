#pragma once

#include <QDialog>

#include <array>

class QCheckBox;

// "Settings": five on/off settings kept in the profile, each in a section of its own. The
// caller presets the five values; OK writes all five, Cancel writes nothing.
class CSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kSettingCount = 5;
    static QString SectionName(int index); // "CQuensoAdvanceSettingDlg1" .. 5
    static QString KeyName(int index);     // "Check1" .. 5

    explicit CSettingsDlg(QWidget* parent = nullptr);

    std::array<unsigned char, kSettingCount> m_bCheck{};

    int exec() override;
    QCheckBox* CheckBox(int index) const { return m_boxes.at(std::size_t(index)); }

protected:
    void accept() override;

private:
    std::array<QCheckBox*, kSettingCount> m_boxes{};
};
