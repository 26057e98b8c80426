#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Tessaro"));
    QLabel w(QStringLiteral("Tessaro"));
    w.setWindowTitle(QStringLiteral("Tessaro"));
    w.resize(640, 400);
    w.show();
    return app.exec();
}
