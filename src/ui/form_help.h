#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class Form_Help;
}

// "Руководство оператора": the operator's manual in a browser of its own, with
// its pictures and links, back and forward, the contents, and a search box.
class Form_Help final : public QWidget
{
    Q_OBJECT
public:
    // `index`: the manual's index.html; empty when the manual is not there.
    explicit Form_Help(QString index, QWidget* parent = nullptr);
    ~Form_Help() override;

    // Shows the section (an anchor of the manual; empty for its start) and
    // brings the window forward.
    void showSection(const QString& section);

    // The section shown last.
    QString section() const;

    // Puts the text's first words into the search box and finds them from
    // the section shown (a message in the chapter of messages).
    void findFromSection(const QString& text);

private:
    void findNext(bool backward = false);

    std::unique_ptr<Ui::Form_Help> m_ui;
    QString m_index;
};
