#pragma once

#include "ui/catalog_window.h"

#include <QDialog>

class QPushButton;

namespace ui {

// The edit dialog of a catalog. It keeps the mode it was opened in (1 create,
// 2 edit) until it closes, validates its fields, sends one procedure through
// its list window's connection, has the list re-queried and positioned, and
// closes, also after a refusal. It belongs to its list window and closes with it.
class CatalogDialog : public QDialog
{
    Q_OBJECT
public:
    ~CatalogDialog() override;

    // Sets the caption of the mode and fills the fields.
    void load();

    bool creating() const { return m_mode == 1; }

protected:
    CatalogDialog(CatalogWindow& list, QString createCaption, QString editCaption);
    // Called once the dialog's controls exist.
    void setUpDialog(QPushButton* save, QPushButton* cancel);

    // What each dialog declares.
    virtual void fillForCreate() = 0;
    virtual void fillForEdit() = 0;
    // The first reason not to send, or an empty text.
    virtual QString validationMessage() const = 0;
    virtual ProcedureCall saveCall() const = 0;
    // The key as typed, for positioning the list after the save.
    virtual QString typedKey() const = 0;

    CatalogWindow& list() const { return m_list; }

private:
    void save();

    CatalogWindow& m_list;
    const qint16 m_mode;
    const QString m_createCaption;
    const QString m_editCaption;
};

// "Не все реквизиты указаны!"
QString missingFieldsMessage();

} // namespace ui
