#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

namespace ui {

// Discards the typed characters a box does not accept. Only typing is
// filtered: editing keys pass, and pasted text is read as it is.
class KeyFilter final : public QObject
{
    Q_OBJECT
public:
    // Digits only; Enter is discarded (the tank-car number of a car).
    static void digits(QLineEdit* box);
    // Digits and Enter (the number search boxes).
    static void digitsAndEnter(QLineEdit* box);
    // Digits, the point and Enter (measures).
    static void measure(QLineEdit* box);
    // Digits, colon, blank and minus; Enter is discarded (period bounds).
    static void periodText(QLineEdit* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QLineEdit* box, QString allowed, bool acceptsEnter);

    QString m_allowed;
    bool m_acceptsEnter;
};

} // namespace ui
