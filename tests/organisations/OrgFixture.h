#pragma once
// The organisation card's and the address editor's tests: the data module on a
// copy of the template database, keys delivered as the application delivers
// them, and modal windows driven through the seam.
#include "ClassifierFixture.h"

#include "core/BaseEditFormUnit.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DbLookupCombo.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>

class OrgFixture : public ClassifierFixture {
protected:
    void SetUp() override
    {
        ClassifierFixture::SetUp();
        AddressId = -1;
        DictFindResult = QVariant();
        SchemaId = 0;
    }
    void TearDown() override
    {
        ui::DialogSeam::setModalDriver(nullptr);
        AddressId = -1;
        DictFindResult = QVariant();
        SchemaId = 0;
        ClassifierFixture::TearDown();
    }

    // A key: the shortcut override first, then the press and the release.
    static void keyClick(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent over(QEvent::ShortcutOverride, key, mods, text);
        over.ignore();
        QApplication::sendEvent(w, &over);
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    }
    static void keyClicks(QWidget* w, const QString& text)
    {
        for (const QChar c : text)
            keyClick(w, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A, Qt::NoModifier, QString(c));
    }
    // Focuses the edit, clears it and types the text (not leaving it).
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        QApplication::processEvents();
        edit->selectAll();
        keyClick(edit, Qt::Key_Delete);
        keyClicks(edit, text);
    }
    // Chooses the drop-down row with the key as the user does.
    static void choose(ui::DbLookupCombo* box, const QVariant& key)
    {
        QComboBox* c = box->comboBox();
        const int i = c->findData(key, Qt::UserRole);
        ASSERT_GE(i, 0) << key.toString().toStdString();
        emit c->activated(i);
    }

    // Shows the window through the seam; step runs while it is shown.
    static int showModal(QDialog* dialog, const std::function<int(QDialog*)>& step)
    {
        ui::DialogSeam::setModalDriver(step);
        const int r = ui::ExecModal(dialog);
        ui::DialogSeam::setModalDriver(nullptr);
        return r;
    }
    // Drives every modal window shown meanwhile with the step.
    static void onModal(const std::function<int(QDialog*)>& step) { ui::DialogSeam::setModalDriver(step); }
    // Clicks a footer button; the window's result, or 0 while it stays open.
    static int click(QDialog* dialog, const char* button)
    {
        dialog->setResult(0);
        dialog->findChild<ui::ModalButton*>(QString::fromUtf8(button))->click();
        QApplication::processEvents();
        return dialog->isVisible() ? 0 : dialog->result();
    }

    QVariant scalar(const QString& sql) const
    {
        const QStringList r = rows(sql);
        return r.isEmpty() || r.first() == QStringLiteral("<null>") ? QVariant() : QVariant(r.first());
    }
};
