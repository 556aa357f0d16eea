// A bare Qt window program: the baseline for the start-up measurement.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare Qt window"));
    window.resize(894, 504);
    window.show();
    return app.exec();
}
