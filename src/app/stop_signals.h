#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM (logout, a service manager, shut-down) and SIGINT (Ctrl+C) as a Qt signal on the
// thread that made this object, so that the program ends through its own shut-down instead of
// the default of dying at once. The handler only writes the signal's number into a socket pair;
// everything else runs in the event loop. One instance at a time.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Whether the handlers are in place; false when the socket pair could not be made.
    bool installed() const { return notifier_ != nullptr; }

signals:
    // A stop signal arrived; its name, "SIGTERM" or "SIGINT".
    void stopRequested(const QString& name);

private:
    void drain();

    QSocketNotifier* notifier_ = nullptr;
};
