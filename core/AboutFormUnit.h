#pragma once
// The about window: the program's name, version and purpose.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    // Creation: StaticText3 shows the program's file version (empty without one).
    explicit TAboutForm(QWidget* parent = nullptr);

    QLabel* Image;
    QLabel* StaticText1;
    QLabel* StaticText2;
    QLabel* StaticText3;
    QPlainTextEdit* Memo;
    QPushButton* CloseButton;
};
