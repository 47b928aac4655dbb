#pragma once
// The viewer's style: the desktop's own, or the one the reader chose
// (-style, QT_STYLE_OVERRIDE), except that the pictures of the bars'
// overflow buttons are read only when such a button is first drawn.
// Reading a picture file makes Qt load and ask every image-format plug-in,
// which costs start-up time and memory for buttons a book seldom shows.

#include <QProxyStyle>

class ViewerStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ViewerStyle();

    QIcon standardIcon(StandardPixmap picture, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes the viewer's style the application's, where the desktop's style is
// one it can stand in front of; call before the first widget is made.
void useViewerStyle();
