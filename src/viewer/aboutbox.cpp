#include "viewer/aboutbox.h"

#include "viewer/shell.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Makes a hidden, selectable plain-text label; setShownText() reveals it once it gets text, so an
// empty field takes no room in the layout.
QLabel* makeLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    // Book texts are shown as written, never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setVisible(false);
    return label;
}

// Rich text makes the anchor from setLinkText() clickable; with external links off, a click only
// emits linkActivated and the about box decides what to open.
QLabel* makeLinkLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    label->setVisible(false);
    return label;
}

// An empty text both clears the label and hides it.
void setShownText(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// The text itself is the link's caption; the anchor only tells the label
// that there is something to click.
void setLinkText(QLabel* label, const QString& text)
{
    // The text is HTML-escaped, so a "<" or "&" in a book's link shows as written; the "#" href is
    // never opened, because the real address is rebuilt from the stored text.
    label->setText(text.isEmpty() ? QString()
                                  : QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()));
    label->setVisible(!text.isEmpty());
}

// Splitting "a\r\nb\r\n" gives "a", "b" and "", and the trailing empty item is dropped. An empty
// text gives one empty item, also dropped, so it yields no lines. Only one item goes: "a\n\n"
// keeps "a" and one empty line.
QStringList splitDescription(const QString& text)
{
    // Static, so the pattern is compiled once; CR LF is tried before a lone CR, so "\r\n" counts
    // as one break, not two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the break after the last line, or an empty text
    return lines;
}

} // namespace

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Sobre"));

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("about_icon"));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_appNameLabel = makeLabel(QStringLiteral("about_appname"), this);
    QFont nameFont = m_appNameLabel->font();
    nameFont.setBold(true);
    m_appNameLabel->setFont(nameFont);
    m_versionLabel = makeLabel(QStringLiteral("about_version"), this);
    m_copyrightLabel = makeLabel(QStringLiteral("about_copyright"), this);
    m_descriptionLabel = makeLabel(QStringLiteral("about_description"), this);
    m_descriptionLabel->setWordWrap(true);
    m_linkLabel = makeLinkLabel(QStringLiteral("about_link"), this);
    m_emailLabel = makeLinkLabel(QStringLiteral("about_email"), this);
    // The href is ignored; each click recomputes the URL from the stored text.
    connect(m_linkLabel, &QLabel::linkActivated, this, [this] { openLink(); });
    connect(m_emailLabel, &QLabel::linkActivated, this, [this] { openEmail(); });

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_appNameLabel);
    texts->addWidget(m_versionLabel);
    texts->addWidget(m_copyrightLabel);
    texts->addSpacing(8);
    texts->addWidget(m_descriptionLabel);
    texts->addSpacing(8);
    texts->addWidget(m_linkLabel);
    texts->addWidget(m_emailLabel);
    texts->addStretch(1);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    body->addWidget(m_icon, 0, Qt::AlignTop);
    body->addLayout(texts, 1);

    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(body);
    // With a fixed size the dialog takes its layout's size hint, so showing or hiding a label
    // resizes the window.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(320);
    // Keeps the wrapped description between 240 and 420 pixels wide, so long text wraps instead of
    // widening the box.
    m_descriptionLabel->setMinimumWidth(240);
    m_descriptionLabel->setMaximumWidth(420);
}

void AboutBox::setVisible(bool visible)
{
    // The icon and the OK button come from the desktop's icon theme, which
    // is slow to look up the first time; the window is built with the box
    // at start-up, long before anyone opens it.
    if (visible && !m_buttons) {
        const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                              .pixmap(iconSize, iconSize));
        // m_buttons also marks that the first showing has run, so later showings skip this block;
        // the button box goes at the bottom of the main layout, under the icon and the texts.
        m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
        m_buttons->setObjectName(QStringLiteral("about_buttons"));
        connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        m_layout->addWidget(m_buttons);
    }
    QDialog::setVisible(visible);
}

void AboutBox::setCaptionTitle(const QString& title)
{
    setWindowTitle(title);
}

void AboutBox::setCopyright(const QString& copyright)
{
    m_copyright = copyright;
    setShownText(m_copyrightLabel, copyright);
}

void AboutBox::setAppNameSize(int points)
{
    m_appNameSize = points;
    // The font starts from the dialog's, not the label's, so a later call with 0 or less goes back
    // to the dialog's size after an earlier custom size.
    QFont font = this->font();
    font.setBold(true);
    if (points > 0)
        font.setPointSize(points);
    m_appNameLabel->setFont(font);
}

void AboutBox::setAppName(const QString& name)
{
    m_appName = name;
    setShownText(m_appNameLabel, name);
}

void AboutBox::setVersion(const QString& version)
{
    m_version = version;
    setShownText(m_versionLabel, version);
}

void AboutBox::setDescription(const QString& description)
{
    m_description = description;
    m_descriptionLines = splitDescription(description);
    // The lines are joined with LF, so CR LF and lone CR breaks display alike, and a final break
    // adds no empty line.
    setShownText(m_descriptionLabel, m_descriptionLines.join(QLatin1Char('\n')));
}

void AboutBox::setLink(const QString& link)
{
    m_link = link;
    setLinkText(m_linkLabel, link);
}

void AboutBox::setEmail(const QString& address)
{
    m_email = address;
    setLinkText(m_emailLabel, address);
}

QUrl AboutBox::linkUrl() const
{
    const QString link = m_link.trimmed();
    if (link.isEmpty())
        return {};
    // "www.site.com" is a web address; "https://..." or "ftp://..." keep
    // their own scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
    if (scheme.match(link).hasMatch())
        return QUrl(link, QUrl::TolerantMode);
    return QUrl(QStringLiteral("http://") + link, QUrl::TolerantMode);
}

QUrl AboutBox::emailUrl() const
{
    const QString address = m_email.trimmed();
    if (address.isEmpty())
        return {};
    // The prefix test ignores letter case, so "MAILTO:a@b" is kept as written; any other address
    // gets "mailto:" in front.
    if (address.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive))
        return QUrl(address, QUrl::TolerantMode);
    return QUrl(QStringLiteral("mailto:") + address, QUrl::TolerantMode);
}

void AboutBox::openLink()
{
    const QUrl url = linkUrl();
    // An empty or all-blank link gives an empty URL, and then nothing is opened.
    if (!url.isEmpty())
        Shell::current().openUrl(url);
}

void AboutBox::openEmail()
{
    const QUrl url = emailUrl();
    if (!url.isEmpty())
        Shell::current().openUrl(url);
}
