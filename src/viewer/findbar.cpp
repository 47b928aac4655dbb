/*
 * A find-on-page bar that drives a WebView. Typing in the field, the next and previous buttons,
 * and Return all search the view, and the view's findFinished signal fills the count label.
 * Closing hides the bar, searches for an empty string and gives focus back to the view. The
 * search-the-book button only emits searchBookRequested with the field's text. The bar starts
 * hidden until open is called.
 */
#include "viewer/findbar.h"

#include "viewer/webview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

QToolButton* makeButton(const QString& text, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    return button;
}

} // namespace

FindBar::FindBar(WebView* view, QWidget* parent)
    : QWidget(parent)
    , m_view(view)
    , m_field(new QLineEdit(this))
    , m_count(new QLabel(this))
{
    // The names come from the objectname constants in the header, so other code can find each
    // widget by name.
    setObjectName(QLatin1String(objectname::findBar));
    m_field->setObjectName(QLatin1String(objectname::findField));
    m_field->setClearButtonEnabled(true);
    m_field->setPlaceholderText(tr("Find on this page"));
    m_count->setObjectName(QLatin1String(objectname::findCount));

    auto* previous = makeButton(tr("Previous"), objectname::findPrevious, this);
    auto* next = makeButton(tr("Next"), objectname::findNext, this);
    auto* searchBook = makeButton(tr("Search the book"), objectname::findSearchBook, this);
    auto* closeButton = makeButton(QStringLiteral("\u00D7"), objectname::findClose, this);
    closeButton->setToolTip(tr("Close (Esc)"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_field, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(m_count);
    layout->addStretch();
    layout->addWidget(searchBook);
    layout->addWidget(closeButton);

    // textEdited fires only for typing, not for setText, so findText has to call find itself.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) { m_view->find(text); });
    connect(next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(closeButton, &QToolButton::clicked, this, &FindBar::close);
    connect(searchBook, &QToolButton::clicked, this, [this] { emit searchBookRequested(m_field->text()); });
    connect(m_view, &WebView::findFinished, this, &FindBar::showResult);
    hide();
}

void FindBar::open()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindBar::close()
{
    hide();
    // Searching for an empty string is how the bar asks the view to drop its highlights.
    m_view->find(QString());
    m_view->setFocus();
}

void FindBar::findText(const QString& text)
{
    m_field->setText(text);
    m_view->find(text);
}

void FindBar::findNext()
{
    m_view->find(m_field->text());
}

void FindBar::findPrevious()
{
    // Same text as findNext; the extra true argument is the only difference between the two.
    m_view->find(m_field->text(), true);
}

QString FindBar::text() const
{
    return m_field->text();
}

void FindBar::keyPressEvent(QKeyEvent* event)
{
    // Return or Enter searches forward, and with Shift held it searches backward. The event is
    // consumed; any other key goes on to QWidget.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (event->modifiers() & Qt::ShiftModifier)
            findPrevious();
        else
            findNext();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FindBar::showResult(const FindResult& result)
{
    // With 12 matches and the third active, the label reads "3 of 12". An empty searched text
    // clears the label, and zero matches shows "No matches".
    if (result.text.isEmpty())
        m_count->clear();
    else if (result.matchCount == 0)
        m_count->setText(tr("No matches"));
    else
        m_count->setText(tr("%1 of %2").arg(result.activeMatch).arg(result.matchCount));
}
