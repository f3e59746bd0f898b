#pragma once

#include "db/connection.h"
#include "db/row_store.h"
#include "scheme/scheme_layout.h"
#include "ui/app_context.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace Ui {
class Form_SCHEME;
}

namespace db {
class ListFetch;
}

namespace ui {
class LiveUpdates;
}

// "Схема налива": the rack at a glance. The two loading tracks with their
// posts, and a tank car for each active operation at its post or waiting
// beside it, following the rack as the operations list does. Enter or a
// double-click on a car opens its edit dialog for the levels that may edit;
// for the others it shows the car's whole row, as its tooltip does.
class Form_SCHEME final : public QWidget
{
    Q_OBJECT
public:
    explicit Form_SCHEME(ui::AppContext& context, QWidget* parent = nullptr);
    ~Form_SCHEME() override;

    // Opens the window's connection and reads the cars; false when the
    // database cannot be reached (the message is shown).
    bool load();
    // Reads every car anew.
    void refresh();

    // True while the cars are being read.
    bool isLoading() const;
    // Whether the scheme follows the database's announced changes.
    bool isLive() const;
    const QHash<qint64, scheme::SchemeCar>& cars() const { return m_cars; }

signals:
    // Every car was read anew and is shown.
    void carsRead();
    // The cars shown changed (read anew or followed live).
    void carsShown();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeColumns(const QList<db::ResultColumn>& result);
    void takeBlock(const db::RowStore& block);
    static void takeCars(const db::RowStore& rows, QHash<qint64, scheme::SchemeCar>& into);
    void readFinished(const QString& error);
    void takeLiveRows(db::RowStore& rows, const QSet<qint64>& ids);
    void showCars();
    void openCar(qint64 id);

    std::unique_ptr<Ui::Form_SCHEME> m_ui;
    ui::AppContext& m_context;
    db::Connection m_connection;
    db::ListFetch* m_fetch = nullptr;
    ui::LiveUpdates* m_live = nullptr;
    // The window it was opened from, which it opens beside.
    QPointer<QWidget> m_opener;
    bool m_placed = false;
    QHash<qint64, scheme::SchemeCar> m_cars;
    QHash<qint64, scheme::SchemeCar> m_reading;
};
