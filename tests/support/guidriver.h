#pragma once

// Driving windows from a test: answering the modal dialog a click opens, and clicking buttons by
// object name. Header-only so that tests without windows need not link Widgets.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>

namespace marcora::test {

// Runs `steps` on the modal dialog opened by the click that follows; a dialog still open after
// them is closed, so a failed step never leaves the test waiting (an editor with changes that
// would ask before closing is closed without asking).
inline void onModal(std::function<void(QDialog*)> steps)
{
    QTimer::singleShot(0, [steps] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(d);
        steps(d);
        if (d->isVisible())
            d->done(QDialog::Rejected);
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

// The line an editor shows after "Aceptar y Nuevo" stored a row (empty when there is none).
inline QString savedNotice(QWidget* w)
{
    auto* l = w->findChild<QLabel*>(QStringLiteral("lbl_Notice"));
    return l ? l->text() : QString();
}

} // namespace marcora::test
