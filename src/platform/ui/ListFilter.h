#pragma once
// Typing in an editable list (a party, product, unit or term list, or a grid
// cell's list editor). Keys typed on the dropped list go into the list's box
// and stay there; the list then shows only the names that contain the text,
// compared folded (db::fold: any letter case, accented letters too), and highlights
// the name itself, else the first that begins with the text, else the first
// that holds it. The dropped list is as tall as the names it shows.
//
// Enter takes the highlighted name. With no name shown the list closes and
// the typed text stays, so the window's own check of the box (a grid's
// column routine, a validation handler) says the name is not found.
//
//   ui::ListFilter::install(CboPrd);

#include <QObject>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QListView;

namespace ui {

class ListFilter : public QObject {
    Q_OBJECT
public:
    enum Option {
        NoOption = 0,
        DropOnTyping = 1, // typing in the closed list drops it, already narrowed
    };
    Q_DECLARE_FLAGS(Options, Option)

    // Installs the filter on an editable list (idempotent); the list owns it.
    // A list that is not editable is left alone and gives nullptr.
    static ListFilter* install(QComboBox* list, Options options = NoOption);
    static ListFilter* of(const QComboBox* list);

    // Shows only the names holding `text` (every name for a blank text) and
    // highlights the best; returns its row, or -1.
    int narrow(const QString& text);
    void showAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ListFilter(QComboBox* list, Options options);
    void fitPopup();
    void onTextEdited();

    QPointer<QComboBox> m_list;
    QPointer<QListView> m_view;
    QPointer<QWidget> m_keys;  // the list's view, which takes the keys while it is dropped
    QPointer<QWidget> m_popup; // the window of the dropped list
    // The same two as plain objects: an object in its destructor is no
    // widget any more, so events are matched without casting to one.
    const QObject* m_keysObject = nullptr;
    const QObject* m_popupObject = nullptr;
    Options m_options;
    int m_fullHeight = -1; // the dropped list's height as the list opened it
};

} // namespace ui

Q_DECLARE_OPERATORS_FOR_FLAGS(ui::ListFilter::Options)
