#pragma once
// The bar under the page for finding text on it: a field, next and previous,
// the count of matches, a command to search the whole book, and close.

#include <QWidget>

class QLabel;
class QLineEdit;
class QToolButton;
class WebView;
struct FindResult;

namespace objectname {
inline constexpr char findBar[] = "findBar";
inline constexpr char findField[] = "findField";
inline constexpr char findNext[] = "findNext";
inline constexpr char findPrevious[] = "findPrevious";
inline constexpr char findCount[] = "findCount";
inline constexpr char findSearchBook[] = "findSearchBook";
inline constexpr char findClose[] = "findClose";
} // namespace objectname

class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(WebView* view, QWidget* parent = nullptr);

    // Shows the bar with the field focused and its text selected.
    void open();
    // Hides the bar and clears the highlights on the page.
    void close();
    // Looks for `text` on the page as if it were typed in the field.
    void findText(const QString& text);
    void findNext();
    void findPrevious();
    QString text() const;

signals:
    // The reader asked to search the whole book for the field's text.
    void searchBookRequested(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showResult(const FindResult& result);

    WebView* m_view;
    QLineEdit* m_field;
    QLabel* m_count;
};
