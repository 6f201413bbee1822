// The toolkit's floor for the window Corvane Board shows: a window of the overlay's kind (a
// frameless, translucent, stay-on-top tool window that takes no focus) over the whole primary
// screen, and nothing else. startup_against_peer.sh starts it beside the two programs, so that
// a difference to the peer can be split into what the toolkit costs and what our own start-up
// adds.

#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setAttribute(Qt::WA_ShowWithoutActivating);
    window.setGeometry(QApplication::primaryScreen()->geometry());
    window.show();
    return QApplication::exec();
}
