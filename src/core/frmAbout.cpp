/*
 * Builds the whole dialog in its constructor: picture and text side by side, the Ok button in a
 * row below. The widgets are children of the dialog and are deleted with it.
 */
#include "core/frmAbout.h"

#include "core/AppIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // 1000 twips from the top, 1200 from the left, 9060 x 7095 twips.
    setGeometry(1200 / 15, 1000 / 15, 9060 / 15, 7095 / 15);

    auto* pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("picLogo"));
    pic->setPixmap(AppIcon::emblem(120));
    // Keeps the picture level with the start of the text when the text is the taller of the two.
    pic->setAlignment(Qt::AlignTop);

    auto* text = new QLabel(this);
    text->setObjectName(QStringLiteral("lblAbout"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::RichText);
    // Read as rich text, so a literal ampersand or angle bracket must be written as an entity.
    text->setText(
        QStringLiteral("<h2>BREVIX-ERP (Purchase) 2.1</h2>"
                       "<p>The purchase module of the BREVIX-ERP suite for manufacturing firms.</p>"
                       "<p>Requisitions, quotations received, purchase orders and their delivery schedules, "
                       "purchase invoices with stock, excise register, accounts and TDS postings, and the "
                       "passing of purchase bills; with registers, excise returns and document printing.</p>"
                       "<p>&copy; Velmora Software. All rights reserved.</p>"
                       "<p>This program is protected by copyright law. Unauthorised reproduction or "
                       "distribution of it, or of any part of it, is prohibited.</p>"));

    auto* ok = new QPushButton(QStringLiteral("&Ok"), this);
    ok->setObjectName(QStringLiteral("cmdOk"));
    // Enter presses this button.
    ok->setDefault(true);
    // Closing a visible dialog ends in reject(), so exec() returns Rejected even after Ok.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);

    // Made without a parent; adding it to the column below hands it over to the dialog's layout.
    auto* row = new QHBoxLayout;
    row->addWidget(pic);
    // The stretch of 1 gives spare width to the text, not to the picture.
    row->addWidget(text, 1);
    auto* col = new QVBoxLayout(this);
    col->addLayout(row, 1);
    auto* buttons = new QHBoxLayout;
    // Takes up the free space on the left and so pushes Ok to the right edge.
    buttons->addStretch();
    buttons->addWidget(ok);
    col->addLayout(buttons);
}
