#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

namespace kadrix {

// Ends the program on SIGTERM, SIGHUP and SIGINT, and on the desktop session's
// quit, by closing window as the user would: its close writes set.ini and ends
// the work in flight. The signal handler only writes a byte to a socket pair;
// the byte is read on the UI thread, which closes the window. A second signal
// before the window has closed ends the program at once, as without a handler.
// One at a time; the handlers in force before are restored when it goes, and a
// signal ignored before (as nohup ignores SIGHUP) is left ignored.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(QWidget& window, QObject* parent = nullptr);
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Whether the handlers are in place (false when the socket pair could not be made).
    bool installed() const { return notifier_ != nullptr; }

private:
    void signalCame();
    void closeWindow();

    QPointer<QWidget> window_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kadrix
