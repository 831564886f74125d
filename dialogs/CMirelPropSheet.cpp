#include "CMirelPropSheet.h"

#include "CLinkButton.h"
#include "CMirelPropPage.h"
#include "CWindowMessageEvent.h"
#include "ControlId.h"
#include "WindowMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int kWizBack = 1;
constexpr int kWizNext = 2;
constexpr int kWizFinish = 4;

const QColor kLinkBackground(213, 228, 242);

bool IsKey(const QEvent* event, std::initializer_list<int> keys)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool IsEnterOrEscape(const QEvent* event)
{
    return IsKey(event, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape});
}

bool IsEnter(const QEvent* event)
{
    return IsKey(event, {Qt::Key_Return, Qt::Key_Enter});
}

} // namespace

CMirelPropSheet::CMirelPropSheet(const QString& caption, QWidget* parent, int startPage)
    : QWizard(parent),
      m_wndHelpLink(new CLinkButton(QStringLiteral("To know more about this step, please click here."), this))
{
    setWindowTitle(caption);
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setStartId(startPage);

    SetControlId(m_wndHelpLink, kHelpLinkId);
    m_wndHelpLink->setObjectName(QStringLiteral("m_wndHelpLink"));
    QPalette palette = m_wndHelpLink->palette();
    palette.setColor(QPalette::Button, kLinkBackground);
    m_wndHelpLink->setPalette(palette);
    // The main window shows the help page of the step it names.
    connect(m_wndHelpLink, &QAbstractButton::clicked, this, &CMirelPropSheet::OnHelpLinkClicked);
    // The link leads the row of step buttons, so that no button ever covers it; Enter is never
    // taken by it.
    m_wndHelpLink->setAutoDefault(false);
    m_wndHelpLink->setMinimumWidth(m_wndHelpLink->sizeHint().width());
    setButton(QWizard::CustomButton1, m_wndHelpLink);
    setButtonLayout({QWizard::CustomButton1, QWizard::Stretch, QWizard::BackButton, QWizard::NextButton,
                     QWizard::FinishButton, QWizard::CancelButton});
    setOption(QWizard::HaveCustomButton1, true);

    // Next and Back step by page index, through our handlers, not through the visit history.
    for (const WizardButton which : {QWizard::NextButton, QWizard::BackButton})
        QObject::disconnect(button(which), nullptr, this, nullptr);
    connect(button(QWizard::NextButton), &QAbstractButton::clicked, this, &CMirelPropSheet::OnNext);
    connect(button(QWizard::BackButton), &QAbstractButton::clicked, this, &CMirelPropSheet::OnBack);
    connect(this, &QWizard::currentIdChanged, this, &CMirelPropSheet::OnPageChanged);

    m_messages.On(PSM_SETWIZBUTTONS, [this](quintptr, qintptr flags) {
        SetWizardButtons(int(flags));
        return qintptr(0);
    });
    m_messages.On(PSM_SETCURSEL, [this](quintptr index, qintptr) {
        SetActivePage(int(index));
        return qintptr(1);
    });
    qApp->installEventFilter(this);
}

int CMirelPropSheet::AddPage(CMirelPropPage* page)
{
    const int id = int(pageIds().size());
    setPage(id, page);
    return id;
}

int CMirelPropSheet::RunModal()
{
    return exec() == QDialog::Accepted ? kFinishId : kCancelId;
}

CMirelPropPage* CMirelPropSheet::GetActivePage() const
{
    return qobject_cast<CMirelPropPage*>(currentPage());
}

void CMirelPropSheet::SetActivePage(int index)
{
    if (page(index) == nullptr || index == currentId())
        return;
    // The wizard's visit history is rebuilt as "first page, then this one", so that its own
    // bookkeeping never steps back past what it has seen.
    const int start = startId();
    m_bRestarting = true;
    setStartId(0);
    restart();
    setStartId(start);
    m_bRestarting = false;
    if (index != currentId())
        setCurrentId(index);
    else
        OnPageChanged(index);
}

void CMirelPropSheet::SetWizardButtons(int flags)
{
    m_nWizardButtons = flags;
    const bool finish = (flags & kWizFinish) != 0;
    // A step button that is hidden or disabled while it has the keyboard would hand it to the
    // next button in line, Cancel, which Enter would then press.
    const bool stepHadFocus = button(QWizard::NextButton)->hasFocus() || button(QWizard::FinishButton)->hasFocus();
    button(QWizard::FinishButton)->setVisible(finish);
    button(QWizard::FinishButton)->setEnabled(finish);
    button(QWizard::NextButton)->setVisible(!finish);
    button(QWizard::NextButton)->setEnabled((flags & kWizNext) != 0);
    button(QWizard::BackButton)->setEnabled((flags & kWizBack) != 0);
    if (stepHadFocus)
        FocusPageOrStepButton();
    // Made the dialog's main default anew: a button that is default only because it had the
    // keyboard hands Enter back to the old main default, the hidden Next, when it loses it.
    if (auto* step = qobject_cast<QPushButton*>(button(finish ? QWizard::FinishButton : QWizard::NextButton))) {
        step->setDefault(false);
        step->setDefault(true);
    }
}

bool CMirelPropSheet::validateCurrentPage()
{
    // The pages were asked by OnNext, OnBack or done.
    return true;
}

int CMirelPropSheet::nextId() const
{
    const int next = currentId() + 1;
    return page(next) != nullptr ? next : -1;
}

void CMirelPropSheet::done(int result)
{
    if (result == QDialog::Accepted) {
        CMirelPropPage* page = GetActivePage();
        if (page != nullptr && !page->OnWizardFinish())
            return;
    }
    QWizard::done(result);
}

void CMirelPropSheet::OnNext()
{
    CMirelPropPage* page = GetActivePage();
    if (page == nullptr || page->OnWizardNext() != 0)
        return;
    SetActivePage(currentId() + 1);
}

void CMirelPropSheet::OnBack()
{
    CMirelPropPage* page = GetActivePage();
    if (page == nullptr || page->OnWizardBack() != 0)
        return;
    SetActivePage(currentId() - 1);
}

void CMirelPropSheet::OnPageChanged(int id)
{
    if (m_bRestarting)
        return;
    auto* page = qobject_cast<CMirelPropPage*>(this->page(id));
    if (page == nullptr)
        return;
    page->EnsureInitialized();
    // Enter belongs to the step button the sheet shows: no button of a page takes it when it
    // has the keyboard.
    const QList<QPushButton*> pageButtons = page->findChildren<QPushButton*>();
    for (QPushButton* pageButton : pageButtons)
        pageButton->setAutoDefault(false);
    KeepRoomForPageAndButtons();
    page->OnSetActive();
    // The wizard chose the keyboard's place before the page had its controls.
    if (QWidget* focused = QApplication::focusWidget(); focused == nullptr || !page->isAncestorOf(focused))
        FocusPageOrStepButton();
}

// The first control of the page that Tab reaches, else the step button shown.
void CMirelPropSheet::FocusPageOrStepButton()
{
    // A page's controls are made when it is first shown, so they sit anywhere in the chain.
    if (QWidget* page = currentPage()) {
        for (QWidget* next = nextInFocusChain(); next != nullptr && next != this; next = next->nextInFocusChain()) {
            if (page->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisibleTo(page) &&
                next->isEnabled()) {
                next->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    }
    for (const WizardButton which : {QWizard::NextButton, QWizard::FinishButton}) {
        QAbstractButton* step = button(which);
        if (step->isVisibleTo(this) && step->isEnabled()) {
            step->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// QWizard stops sizing itself once its minimum width was set from outside, so the sheet keeps
// it itself: wide enough for the page shown and for the row of step buttons that the help link
// leads, so that no button ever covers the link.
void CMirelPropSheet::KeepRoomForPageAndButtons()
{
    // Before the sheet is laid out the room around the page is not known yet.
    if (!isVisible())
        return;
    int needed = minimumWidth();
    if (const QWidget* page = currentPage(); page != nullptr && page->parentWidget() != nullptr) {
        const int pageWidth = page->minimumSizeHint().expandedTo(page->minimumSize()).width();
        needed = qMax(needed, width() - page->parentWidget()->width() + pageWidth);
    }
    for (const QBoxLayout* row : findChildren<QBoxLayout*>()) {
        if (row->indexOf(m_wndHelpLink) >= 0)
            needed = qMax(needed, width() - row->geometry().width() + row->minimumSize().width());
    }
    if (needed > minimumWidth())
        setMinimumWidth(needed);
}

void CMirelPropSheet::showEvent(QShowEvent* event)
{
    QWizard::showEvent(event);
    KeepRoomForPageAndButtons();
}

int CMirelPropSheet::HelpTopic(int pageIndex, bool topicFlag1, bool topicFlag2)
{
    if (pageIndex <= 0)
        return 1203;
    if (pageIndex == 1)
        return topicFlag1 ? 1204 : 1207;
    if (topicFlag1)
        return topicFlag2 ? 1205 : 1206;
    return topicFlag2 ? 1208 : 1209;
}

QObject* CMirelPropSheet::MainWindow(QWidget* fallback)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (qobject_cast<QMainWindow*>(window) != nullptr)
            return window;
    }
    return fallback;
}

void CMirelPropSheet::OnHelpLinkClicked()
{
    const int topic = HelpTopic(GetActiveIndex(), m_bTopicFlag1 != 0, m_bTopicFlag2 != 0);
    SendWindowMessage(MainWindow(parentWidget()), WM_SHOW_HELP_TOPIC, quintptr(topic), 0);
}

bool CMirelPropSheet::event(QEvent* event)
{
    if (m_messages.Dispatch(event))
        return true;
    return QWizard::event(event);
}

// On a page that holds the user's typing, Escape does nothing and Enter presses the step button
// the sheet shows, never a button of the page or a field's own handling.
bool CMirelPropSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (IsEnterOrEscape(event) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        CMirelPropPage* page = GetActivePage();
        if (widget->window() == this && page != nullptr && page->ClearsEnterAndEscape()) {
            if (event->type() == QEvent::KeyPress && IsEnter(event))
                PressStepButton();
            event->accept();
            return true;
        }
    }
    return QWizard::eventFilter(watched, event);
}

void CMirelPropSheet::PressStepButton()
{
    for (const WizardButton which : {QWizard::NextButton, QWizard::FinishButton}) {
        QAbstractButton* step = button(which);
        if (step->isVisible() && step->isEnabled()) {
            step->click();
            return;
        }
    }
}
