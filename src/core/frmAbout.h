#pragma once

#include <QDialog>

// About the program: a fixed text with a picture and an Ok button.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
};
