#pragma once

// Driving windows from a test: answering the modal dialog a click opens, and clicking buttons by
// object name. Header-only so that tests without windows need not link Widgets.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

namespace marcora::test {

// Runs `steps` on the modal dialog opened by the click that follows; a dialog still open after
// them is rejected, so a failed step never leaves the test waiting.
inline void onModal(std::function<void(QDialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        steps(d);
        if (d->isVisible())
            d->reject();
    });
}

// Clicks the button `name` inside `w`; fails the test when there is none.
inline void click(QWidget* w, const QString& name)
{
    auto* b = w->findChild<QAbstractButton*>(name);
    QVERIFY2(b, qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

// The same for a button the user must be able to press: fails when it is disabled.
inline void clickEnabled(QWidget* w, const QString& name)
{
    auto* b = w->findChild<QAbstractButton*>(name);
    QVERIFY2(b, qPrintable(name));
    QVERIFY2(b->isEnabled(), qPrintable(name));
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace marcora::test
