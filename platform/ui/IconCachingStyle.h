#pragma once
// The application's style: the platform's own, with each standard icon made once.
// Qt's styles read a standard icon's image files at every request, and every tool
// bar asks for its extension button's icon when it is made: a passport's seventeen
// section frames asked for it seventeen times.
#include <QIcon>
#include <QProxyStyle>
#include <map>
#include <tuple>

namespace ui {

class IconCachingStyle : public QProxyStyle {
    Q_OBJECT

public:
    // base: the style to draw with (owned); null: the platform's default.
    explicit IconCachingStyle(QStyle* base = nullptr);

    // Each icon is made once per layout direction (and option palette).
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    using Key = std::tuple<int, bool, qint64>; // icon, right to left, option palette
    mutable std::map<Key, QIcon> icons_;
};

// Makes the application's style an IconCachingStyle over the style it has.
void UseIconCachingStyle();

} // namespace ui
