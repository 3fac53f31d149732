#pragma once

#include "Setting.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace SettingTest {

// Once a visible top-level dialog of type D is up, runs `action` on it; the
// test meanwhile sits inside the event that opened it.
template<typename D>
void whenDialog(std::function<void(D *)> action)
{
    auto *poll = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, action] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<D *>(widget);
            if (dialog && dialog->isVisible()) {
                poll->deleteLater();
                poll->stop();
                QPointer<D> guard(dialog);
                action(dialog);
                // a dialog the action failed to close must not hang the test
                QTimer::singleShot(5000, qApp, [guard] {
                    if (guard && guard->isVisible())
                        guard->reject();
                });
                return;
            }
        }
        if (clock->elapsed() > 10000) {
            poll->deleteLater();
            poll->stop();
        }
    });
    poll->start(20);
}

// A shown settings centre with an owner, as the main window makes it.
struct ShownSetting
{
    QWidget owner;
    Setting *dialog = new Setting(&owner);

    ShownSetting()
    {
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    ~ShownSetting() { delete dialog; }

    template<typename W>
    W *child(const QString &name) const
    {
        W *widget = dialog->findChild<W *>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
};

// Point on a check box or radio button that lies on its indicator.
inline QPoint indicatorPoint(const QWidget *button)
{
    return QPoint(8, button->height() / 2);
}

} // namespace SettingTest
