#pragma once

#include <QDialog>

#include <memory>

class Form_ARCHIV;

namespace Ui {
class Form_View_OPER_A;
}

// One archived operation with everything recorded about it: the tank car,
// the charge and product, the preset, the loading results, the state and the
// two operators, read once from dbo.V_OPER_ARCHIV. It changes nothing and
// closes with the archive, whose connection it uses.
class Form_View_OPER_A final : public QDialog
{
    Q_OBJECT
public:
    ~Form_View_OPER_A() override;

    // Shows the operation: in the archive's open view window, or in a new
    // one. An operation no longer in the archive shows nothing and closes
    // the view window, without a message.
    static void open(Form_ARCHIV& list, qint32 id);

private:
    explicit Form_View_OPER_A(Form_ARCHIV& list);

    // Reads the operation and fills the fields; false when there is nothing
    // to show.
    bool fill(qint32 id);

    std::unique_ptr<Ui::Form_View_OPER_A> m_ui;
    Form_ARCHIV& m_list;
    qint32 m_id = 0;
    qint32 m_number = 0;
};
