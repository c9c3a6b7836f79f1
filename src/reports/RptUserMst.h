#pragma once
// "User Master Report": the users of the company, each with the menu items
// the user may use. A plain window that the user-master window shows modally.

#include "reports/RptFrame.h"
#include "reports/UserList.h"

#include <memory>

namespace reports {
class FigureFile;
}

class RptUserMst : public RptFrame {
    Q_OBJECT
public:
    explicit RptUserMst(QWidget* parent = nullptr);
    ~RptUserMst() override;

    // The rights-controlled items of the main window's menus, in menu order,
    // each captioned with its menu path; empty without a main window.
    static QList<reports::MenuItem> menuItems();

protected:
    void RunReport() override;

private:
    std::unique_ptr<reports::FigureFile> m_figures;
};
