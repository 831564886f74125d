/*
 * Builds the properties dialog for one item, with one view row per property in the order of the
 * given list. Each row gets the element name, the tag and type found for that element, a one-line
 * Data text from DataText, and the path of a file written by WriteValueFile that holds the full
 * value. The files live in the QTemporaryDir member, which removes its folder when the dialog is
 * destroyed. WA_DeleteOnClose makes closing the dialog do that.
 */
#include "CItemPropertiesWnd.h"

#include "CAdvancePropertyView.h"
#include "CItemPropertyTags.h"
#include "ShownText.h"
#include "TempFolder.h"

#include <QFile>
#include <QVBoxLayout>

const QString CItemPropertiesWnd::kTitle = QStringLiteral("Properties");

namespace {

// The first line of the value, shortened to what the Data column shows.
QString DataText(const QString& value)
{
    // Only the text before the first newline is kept, trimmed. For example, "Hello\nWorld" gives
    // "Hello", and because 5 is less than 11 the test below turns it into "Hello...". A single
    // line of 250 characters becomes its first 200 plus "...".
    QString line = value.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (line.size() > CItemPropertiesWnd::kDataChars || line.size() < value.trimmed().size())
        line = line.left(CItemPropertiesWnd::kDataChars) + QStringLiteral("...");
    return line;
}

} // namespace

CItemPropertiesWnd::CItemPropertiesWnd(const QString& itemTitle, const CItemProperties& properties, QWidget* parent)
    : QDialog(parent), m_valueFolder(GetTempFolderPath() + QStringLiteral("properties-XXXXXX")),
      m_view(new CAdvancePropertyView(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(itemTitle.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + ShownText(itemTitle));
    setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    for (int i = 0; i < properties.size(); ++i) {
        const CItemProperty& property = properties.at(i);
        const CItemPropertyTags::Tag tag = CItemPropertyTags::OfElement(property.element);
        m_view->AddPropertyRow(property.element, tag.tag, tag.type, DataText(property.value),
                               WriteValueFile(i, property.value));
    }
    resize(760, 520);
}

// An empty path when the file cannot be written: the row then shows no value in the tabs.
QString CItemPropertiesWnd::WriteValueFile(int index, const QString& value)
{
    if (!m_valueFolder.isValid())
        return {};
    // Files are named by the property's index, so every row of one dialog has its own file.
    const QString path = m_valueFolder.filePath(QString::number(index));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(value.toUtf8()) < 0)
        return {};
    return path;
}
