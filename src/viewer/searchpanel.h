#pragma once
// The window for searching the whole book: a field, the state of the index,
// and the hits with the page title and a snippet with the match in bold.

#include <QDialog>
#include <QString>

class BookSearch;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace objectname {
inline constexpr char searchPanel[] = "searchPanel";
inline constexpr char searchField[] = "searchField";
inline constexpr char searchHits[] = "searchHits";
inline constexpr char searchState[] = "searchState";
} // namespace objectname

class SearchPanel : public QDialog {
    Q_OBJECT
public:
    SearchPanel(BookSearch* search, QWidget* parent = nullptr);

    // Shows the panel, with `query` searched for when it is not empty; the
    // index is built first when it is not yet.
    void open(const QString& query = {});
    // Searches for `query` (once the index is ready).
    void search(const QString& query);

    // The rich text shown for a hit: the title, then the snippet with the
    // match in bold, every text HTML-escaped.
    static QString hitText(const QString& title, const QString& path, const std::string& snippet,
                           std::size_t matchOffset, std::size_t matchLength);

signals:
    // The hits for a query are listed.
    void hitsShown(int count);
    // The reader chose a hit: the page's path in the book ('/' separators)
    // and the word to highlight on it.
    void hitChosen(const QString& path, const QString& matchWord);

private:
    void showHits();
    void choose(QListWidgetItem* item);

    BookSearch* m_search;
    QLineEdit* m_field;
    QLabel* m_state;
    QListWidget* m_hits;
    QString m_pending;
};
