#include "IconCachingStyle.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOption>

namespace ui {

IconCachingStyle::IconCachingStyle(QStyle* base)
    : QProxyStyle(base)
{
}

QIcon IconCachingStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The styles choose a standard icon by the layout direction (the arrows and the
    // "back" and "forward" icons turn with it): the option's, else the
    // application's. An option's palette is kept apart too, should a style ever
    // colour an icon by it; widgets of one application share their palette.
    const Key key{int(icon), option ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft(),
                  option ? option->palette.cacheKey() : 0};
    auto it = icons_.find(key);
    if (it == icons_.end())
        it = icons_.emplace(key, QProxyStyle::standardIcon(icon, option, widget)).first;
    return it->second;
}

void UseIconCachingStyle()
{
    if (qobject_cast<IconCachingStyle*>(QApplication::style()))
        return;
    QApplication::setStyle(new IconCachingStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace ui
