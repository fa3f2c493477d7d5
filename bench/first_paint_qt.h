// The moment a start-up benchmark's child has put its first frame on the
// screen: after the first paint event has been handled and the backing store
// flushed, the child writes one byte to a descriptor its parent reads and
// ends at once, so neither the rest of its life nor its teardown is timed.
#pragma once

#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace du21r::bench {

class FirstPaintReporter : public QObject {
public:
    // Watches every widget of the application; `fd` receives the byte.
    explicit FirstPaintReporter(int fd) : fd_(fd) { QCoreApplication::instance()->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!reported_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isVisible()) {
            reported_ = true;
            // Queued: it runs once the repaint that sent this event has
            // painted every widget and flushed the frame.
            QMetaObject::invokeMethod(
                this,
                [fd = fd_] {
                    const char done = 'p';
                    (void)!::write(fd, &done, 1);
                    ::_exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    int fd_;
    bool reported_ = false;
};

}  // namespace du21r::bench
