/*
 * A non-modal dialog for searching the whole book through BookSearch. A query from the field or
 * from open() is kept in m_pending. If the index is not ready, a build is started, and
 * BookSearch's ready signal later lists the hits for m_pending. showHits() puts one list item per
 * hit, carrying the page path and the matched word in item data roles, with a rich-text label from
 * hitText() shown as its widget. Activating an item emits hitChosen() with those two values.
 */
#include "viewer/searchpanel.h"

#include "viewer/booksearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Item data roles that carry each hit's page path and matched word on to hitChosen().
constexpr int kPathRole = Qt::UserRole;
constexpr int kWordRole = Qt::UserRole + 1;

QString fromUtf8(std::string_view text)
{
    // The explicit length is needed because a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

SearchPanel::SearchPanel(BookSearch* bookSearch, QWidget* parent)
    : QDialog(parent)
    , m_search(bookSearch)
    , m_field(new QLineEdit(this))
    , m_state(new QLabel(this))
    , m_hits(new QListWidget(this))
{
    setObjectName(QLatin1String(objectname::searchPanel));
    setWindowTitle(tr("Search the book"));
    setModal(false);
    resize(480, 420);
    m_field->setObjectName(QLatin1String(objectname::searchField));
    m_field->setPlaceholderText(tr("Words to find in every page"));
    m_state->setObjectName(QLatin1String(objectname::searchState));
    m_hits->setObjectName(QLatin1String(objectname::searchHits));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_field);
    layout->addWidget(m_state);
    layout->addWidget(m_hits, 1);

    connect(m_field, &QLineEdit::returnPressed, this, [this] { search(m_field->text()); });
    connect(m_hits, &QListWidget::itemActivated, this, &SearchPanel::choose);
    connect(m_search, &BookSearch::ready, this, [this] {
        // With no query pending, as after open() without a query, the finished index only clears
        // the state text.
        if (!m_pending.isEmpty())
            showHits();
        else
            m_state->clear();
    });
}

void SearchPanel::open(const QString& query)
{
    show();
    raise();
    activateWindow();
    m_field->setFocus();
    if (!query.isEmpty()) {
        m_field->setText(query);
        search(query);
    } else {
        m_search->build();
    }
}

void SearchPanel::search(const QString& query)
{
    // Kept even when blank or when the index is not ready, so the ready handler searches for the
    // last query asked for.
    m_pending = query;
    if (query.trimmed().isEmpty())
        return;
    if (!m_search->isReady()) {
        m_state->setText(tr("Indexing the book's pages…"));
        m_search->build();
        return;
    }
    showHits();
}

QString SearchPanel::hitText(const QString& title, const QString& path, const std::string& snippet,
                             std::size_t matchOffset, std::size_t matchLength)
{
    // Offsets count bytes of the snippet and are clamped to its size. For a 10-byte snippet,
    // offset 8 and length 5 give begin 8 and end 10. Offset 12 gives begin = end = 10, so nothing
    // is bold.
    const std::size_t begin = std::min(matchOffset, snippet.size());
    const std::size_t end = std::min(begin + matchLength, snippet.size());
    const std::string_view s(snippet);
    // A page without a title shows its path instead.
    return QStringLiteral("<b>%1</b><br>%2<b>%3</b>%4")
        .arg((title.isEmpty() ? path : title).toHtmlEscaped(), fromUtf8(s.substr(0, begin)).toHtmlEscaped(),
             fromUtf8(s.substr(begin, end - begin)).toHtmlEscaped(), fromUtf8(s.substr(end)).toHtmlEscaped());
}

void SearchPanel::showHits()
{
    m_hits->clear();
    const palomith::SearchResults results = m_search->find(m_pending);
    for (const palomith::SearchHit& hit : results.hits) {
        auto* item = new QListWidgetItem(m_hits);
        item->setData(kPathRole, fromUtf8(hit.path));
        item->setData(kWordRole, fromUtf8(hit.matchWord));
        auto* label = new QLabel(hitText(fromUtf8(hit.title), fromUtf8(hit.path), hit.snippet, hit.matchOffset,
                                         hit.matchLength));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        label->setContentsMargins(4, 3, 4, 3);
        // The label's size hint becomes the row's size hint, so each row is sized for its label
        // rather than for the item's empty text.
        item->setSizeHint(label->sizeHint());
        m_hits->setItemWidget(item, label);
    }
    // The count comes from results.pageCount, not from the number of listed hits; %n picks the
    // plural form.
    m_state->setText(results.pageCount == 0 ? tr("No page holds these words.")
                                            : tr("%n page(s) found.", nullptr, int(results.pageCount)));
    // The first hit becomes current, so the keyboard starts on it.
    if (m_hits->count() > 0)
        m_hits->setCurrentRow(0);
    emit hitsShown(m_hits->count());
}

void SearchPanel::choose(QListWidgetItem* item)
{
    if (item)
        emit hitChosen(item->data(kPathRole).toString(), item->data(kWordRole).toString());
}
