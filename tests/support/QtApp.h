#pragma once
// The application object of a widget test program: made on first use and never
// freed (the toolkit's own statics may be gone at exit). Header only: include it
// only from test programs that link Qt Widgets.
#include <QApplication>

namespace testing_support {

inline QApplication& ensureApplication(const char* name = "test")
{
    static int argc = 1;
    static char arg0[64];
    static char* argv[] = {arg0, nullptr};
    if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return *a;
    qstrncpy(arg0, name, sizeof arg0);
    return *new QApplication(argc, argv);
}

} // namespace testing_support
