// The references of the start-up benchmark: a Qt Widgets program that shows a
// QMainWindow and nothing else ("empty"), or the same window holding one
// label of Japanese text ("label"). It links Qt alone, none of DU21R.
//
// Usage: startup_reference empty|label FD [Qt options]; FD receives one byte
// at the first painted frame, and the program ends there.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdlib>
#include <cstring>

#include "first_paint_qt.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const bool label = std::strcmp(argv[1], "label") == 0;
    const int fd = std::atoi(argv[2]);
    QApplication app(argc, argv);
    du21r::bench::FirstPaintReporter reporter(fd);
    QMainWindow window;
    if (label) window.setCentralWidget(new QLabel(QStringLiteral("機種を選択してください")));
    window.show();
    return QApplication::exec();
}
