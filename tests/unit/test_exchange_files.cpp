/*
 * Checks how table files are read, written and turned into a plan of record changes, with no
 * database involved. Most tests go through lines(), which opens a CSV file or workbook and
 * flattens its records, and an error if there is one, into strings to compare. The written tables
 * take the opposite path first: a TableWriter fills a file, then lines() reads it back. The last
 * test joins the steps: readRows() takes the records, mapHeader() ties columns to fields, and
 * makePlan() sets them against records filled in by hand. Ready-made inputs lie in the folder
 * "import" under VEKS_TEST_DATA; files made during a run go to m_dir.
 */
#include "exchange/cell_values.h"
#include "exchange/header_mapping.h"
#include "exchange/import_plan.h"
#include "exchange/table_source.h"
#include "exchange/table_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <xlsxwriter.h>

using namespace Qt::Literals::StringLiterals;
using exchange::Cell;

// Lets a Catalog travel in a QVariant as a test data column: headers_data() adds it and headers()
// fetches it.
Q_DECLARE_METATYPE(exchange::Catalog)

// Tables read from the files of tests/data/import, written back, and what the
// rows of a file become, without a database.
class TestExchangeFiles : public QObject
{
    Q_OBJECT
private slots:
    void readsFiles_data();
    void readsFiles();
    void refusesFiles_data();
    void refusesFiles();
    void formulaKeepsItsStoredValue();
    void writtenTablesReadBack_data();
    void writtenTablesReadBack();
    void writtenFilesTakeUsualPermissions_data();
    void writtenFilesTakeUsualPermissions();
    void numbers_data();
    void numbers();
    void headers_data();
    void headers();
    void planOfTankCars();

private:
    // VEKS_TEST_DATA must be set before the run. Without it the path starts at "/import/" and the
    // files are not found.
    static QString data(const QString& name) { return qEnvironmentVariable("VEKS_TEST_DATA") + u"/import/"_s + name; }
    // The records of a file, each as its cells' texts joined by "|", after "line:".
    static QStringList lines(const QString& path, const QString& sheet = {});

    // One folder for the whole run, removed with the test object. The tests share it, so each uses
    // file names of its own: "formula", "back", "fresh", and the names given in
    // refusesFiles_data().
    QTemporaryDir m_dir;
};

// Errors come back as ordinary entries of the list. A file that cannot be opened gives a list of
// just its error; one that fails midway gives the records read so far and then the error. Callers
// that expect an error therefore look at the last entry.
QStringList TestExchangeFiles::lines(const QString& path, const QString& sheet)
{
    exchange::OpenedTable opened = exchange::openTable(path, sheet);
    if (!opened.source)
        return { opened.error };
    QStringList out;
    while (std::optional<exchange::Record> record = opened.source->next()) {
        QStringList cells;
        for (const Cell& cell : record->cells)
            cells.append(exchange::cellText(cell));
        out.append(QString::number(record->line) + u':' + cells.join(u'|'));
    }
    // next() returns nothing both at the end of the data and on a failure; only error() tells the
    // two apart.
    if (!opened.source->error().isEmpty())
        out.append(opened.source->error());
    return out;
}

void TestExchangeFiles::readsFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("some");
    QTest::newRow("Windows-1251, semicolons")
        << u"wagons-1251.csv"_s << QString() << 12
        << QStringList {
               u"1:№ цистерны|Тип|Вес тары, кг|Макс.вес брутто, кг|Макс.вес нетто, кг|Объем взлива, м3|Объем цистерны, м3|Размер|Блокировка|Комментарий"_s,
               u"2:51010007|15-1443|23 800|93500|69700|72,6|73,1|1|Нет|новая; после покраски"_s,
               // A quoted line break stays in its field, and the next row counts the line it took.
               u"7:51010023|15-1500|||||||Нет|две\r\nстроки"_s,
               u"9:51010031|15-1500||||||||Цистерна по типу"_s,
           };
    // The comment cell holds the delimiter itself and must still come back as one cell. Figures
    // keep the form they have in the file, here 138.5 with a point, 72,6 with a comma above:
    // nothing is parsed as a number at this stage.
    QTest::newRow("UTF-8, commas") << u"wagons-utf8.csv"_s << QString() << 3
                                   << QStringList {
                                          u"2:52010006|15-1500|48800|188000|125000|138.5|140|3|1|Мазут, экспорт|П-555"_s
                                      };
    QTest::newRow("workbook, its first sheet")
        << u"catalogs.xlsx"_s << QString() << 3
        << QStringList { u"2:Цистерна 4-осная для светлых|15-1566|72,6|73,1|24000|93800|69800|1"_s };
    // The expected texts are dates by day, month and year, not the serial numbers by which a
    // workbook usually stores them.
    QTest::newRow("workbook, a chosen sheet: dates as dates")
        << u"catalogs.xlsx"_s << u"Приказы"_s << 4
        << QStringList { u"2:2001|15.03.2024|Кстово"_s, u"4:123|01.01.2009|Нефтяная"_s };
}

void TestExchangeFiles::readsFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, sheet);
    QFETCH(int, count);
    QFETCH(QStringList, some);
    QStringList got = lines(data(file), sheet);
    // The cells of each row up to its last with a value.
    for (QString& line : got) {
        while (line.endsWith(u'|'))
            line.chop(1);
    }
    // Checked before the contents, so that a lost or extra record fails the test even when "some"
    // does not mention it.
    QCOMPARE(got.size(), count);
    // The expected lines lose their trailing separators too, so they may be written with or
    // without the empty cells at the end. Empty cells between values stay and do count.
    for (QString line : some) {
        while (line.endsWith(u'|'))
            line.chop(1);
        QVERIFY2(got.contains(line), qPrintable(line + u"\nnot in\n"_s + got.join(u'\n')));
    }
}

// A row with content has its file written by the test; a row without content names a file of the
// test data. That is why the empty file has to be a ready-made one. "message" is a part of the
// expected error, not its whole text.
void TestExchangeFiles::refusesFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << u"empty.csv"_s << QByteArray() << u"Файл пуст."_s;
    QTest::newRow("binary") << u"picture.csv"_s << QByteArray() << u"двоичные данные"_s;
    QTest::newRow("truncated workbook") << u"truncated.xlsx"_s << QByteArray()
                                        << u"поврежден или записан не до конца"_s;
    // The blank after \xE1 ends the hex escape. A letter from a to f or a digit placed right there
    // would be read as part of the escape.
    QTest::newRow("old Excel") << u"old.xls"_s << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and more") << u"XLS"_s;
    QTest::newRow("open quote") << u"quote.csv"_s << QByteArray("a;b\r\n1;\"2\r\n3;4\r\n") << u"Строка 2: кавычка"_s;
    // The last byte begins a two-byte UTF-8 character whose second byte is missing.
    QTest::newRow("cut UTF-8") << u"cut.csv"_s << QByteArray("a;b\r\n1;\xD0") << u"не до конца"_s;
    QTest::newRow("no sheet") << u"catalogs.xlsx"_s << QByteArray() << u"В книге нет листа «Цистерны»"_s;
}

void TestExchangeFiles::refusesFiles()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QString path = data(file);
    if (!content.isEmpty()) {
        path = m_dir.filePath(file);
        // The file object lives only in this block, so its destructor flushes and closes the file
        // before lines() opens it.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    // Only the row tagged "no sheet" asks for a sheet by name. The tag is compared as text, so
    // renaming the row means changing it here too; otherwise the workbook opens at its first sheet
    // and the expected message does not come.
    const QStringList got
        = lines(path, QLatin1StringView(QTest::currentDataTag()) == "no sheet"_L1 ? u"Цистерны"_s : QString());
    QVERIFY(!got.isEmpty());
    // Only the last entry is checked, since records read before the error may stand ahead of it.
    QVERIFY2(got.last().contains(message), qPrintable(got.join(u'\n')));
}

void TestExchangeFiles::formulaKeepsItsStoredValue()
{
    // A workbook whose formula's stored value is not what it computes: the
    // value read is the stored one.
    const QByteArray path = QFile::encodeName(m_dir.filePath(u"formula.xlsx"_s));
    // libxlsxwriter counts rows from 0 and the records count lines from 1, so what is written to
    // row 1 is read back as "2:".
    lxw_workbook* workbook = workbook_new(path.constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, nullptr);
    worksheet_write_string(sheet, 0, 0, "Вес тары, кг", nullptr);
    worksheet_write_number(sheet, 1, 0, 2, nullptr);
    // A2 holds 2, so the formula would compute 4. Reading 99999 proves that the stored value was
    // taken.
    worksheet_write_formula_num(sheet, 2, 0, "=A2*2", nullptr, 99999);
    worksheet_write_formula(sheet, 3, 0, "=A2*3", nullptr);
    // The file is written only here, so closing must come before reading. Closing also frees the
    // workbook and its sheet; neither pointer may be used afterwards.
    QCOMPARE(workbook_close(workbook), LXW_NO_ERROR);
    const QStringList got = lines(QString::fromLocal8Bit(path));
    QCOMPARE(got.at(1), u"2:2"_s);
    QCOMPARE(got.at(2), u"3:99999"_s);
    // libxlsxwriter stores 0 for a formula given no value: still no calculation.
    QCOMPARE(got.at(3), u"4:0"_s);
}

// These rows also serve writtenFilesTakeUsualPermissions_data(), so a format added here runs
// through both tests.
void TestExchangeFiles::writtenTablesReadBack_data()
{
    QTest::addColumn<bool>("workbook");
    QTest::newRow("CSV") << false;
    QTest::newRow("XLSX") << true;
}

void TestExchangeFiles::writtenTablesReadBack()
{
    QFETCH(bool, workbook);
    const QString path = m_dir.filePath(workbook ? u"back.xlsx"_s : u"back.csv"_s);
    QString error;
    std::unique_ptr<exchange::TableWriter> writer = exchange::TableWriter::create(path, workbook, &error);
    QVERIFY2(writer, qPrintable(error));
    writer->writeHeader({ u"Текст"_s, u"Число"_s, u"Дата"_s, u"Момент"_s }, { 1500, 1000, 1200, 2000 });
    // The first row has a text that looks like a formula, a negative fraction, a leap day and a
    // time with seconds. The second puts the delimiter, quotes and a line break into one text. The
    // third has a text that starts with a minus and a number large enough to tempt a formatter
    // into an exponent.
    const QList<QList<Cell>> rows {
        { Cell::ofText(u"=HYPERLINK(\"x\")"_s), Cell::ofNumber(-12.5), Cell::ofDate(QDate(2024, 2, 29)),
            Cell::ofDateTime(QDateTime(QDate(2024, 3, 1), QTime(23, 59, 58))) },
        { Cell::ofText(u"a;\"b\"\nc"_s), Cell::ofNumber(72.6), Cell(), Cell() },
        { Cell::ofText(u"-тест"_s), Cell::ofNumber(1e15), Cell(), Cell() },
    };
    for (const QList<Cell>& row : rows)
        QVERIFY(writer->writeRow(row));
    QVERIFY2(writer->finish(&error), qPrintable(error));

    const QStringList got = lines(path);
    // The header and three rows. A line break that split its record would give more.
    QCOMPARE(got.size(), 4);
    // The CSV file holds this text with an apostrophe in front, yet it reads back without one:
    // reading undoes the guard that writing adds.
    QCOMPARE(got.at(1), u"2:=HYPERLINK(\"x\")|-12,5|29.02.2024|01.03.2024 23:59:58"_s);
    // Comparing only the start leaves open how many empty cells follow the number.
    QVERIFY(got.at(2).startsWith(u"3:a;\"b\"\nc|72,6"_s));
    // The line break takes a line of the CSV file, not a row of the sheet.
    QVERIFY(got.at(3).startsWith((workbook ? u"4"_s : u"5"_s) + u":-тест|1000000000000000"_s));
    if (!workbook) {
        // Written for a spreadsheet: the formula-like texts guarded, numbers as they are.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        // The UTF-8 byte order mark, by which a spreadsheet recognises the encoding instead of
        // assuming a local code page.
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        // The text contains quotes, so the field is quoted and the quotes inside are doubled. The
        // number -12,5 also starts with a minus but gets no apostrophe, which would turn it into
        // text; the text "-тест" does get one.
        QVERIFY(csv.contains("\"'=HYPERLINK(\"\"x\"\")\";-12,5;29.02.2024;01.03.2024 23:59:58\r\n"));
        QVERIFY(csv.contains("'-тест"));
    }
}

void TestExchangeFiles::writtenFilesTakeUsualPermissions_data()
{
    writtenTablesReadBack_data();
}

// A file for the accounting office opens for whoever the folder lets read it:
// a new one as the umask says, one written over keeps its permissions.
void TestExchangeFiles::writtenFilesTakeUsualPermissions()
{
    QFETCH(bool, workbook);
    // Writes a table of one row and returns the error, or an empty string on success. It is called
    // twice with the same path, first for a new file and then over the existing one.
    const auto write = [workbook](const QString& path) {
        QString error;
        std::unique_ptr<exchange::TableWriter> writer = exchange::TableWriter::create(path, workbook, &error);
        if (!writer)
            return error;
        writer->writeHeader({ u"Текст"_s }, { 1500 });
        writer->writeRow({ Cell::ofText(u"строка"_s) });
        return writer->finish(&error) ? QString() : error;
    };
    // The umask belongs to the whole process, so the former one is kept to be put back. With 022 a
    // new file gets 0666 less 022, that is 0644: the owner writes, everybody reads.
    const mode_t before = ::umask(022);
    const QString fresh = m_dir.filePath(workbook ? u"fresh.xlsx"_s : u"fresh.csv"_s);
    const QString error = write(fresh);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Qt reports the rights of the owner and those of the current user separately. The test owns
    // the file, so both sets appear in the result and both must be listed.
    const QFile::Permissions usual = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ReadGroup | QFile::ReadOther;
    QCOMPARE(QFile::permissions(fresh), usual);

    // Differs from the umask's result in both directions, with writing for the group added and
    // reading for others taken away. A rewrite that fell back to 0644 would show either way.
    const QFile::Permissions kept = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser
        | QFile::ReadGroup | QFile::WriteGroup;
    QVERIFY(QFile::setPermissions(fresh, kept));
    const QString again = write(fresh);
    ::umask(before);
    QVERIFY2(again.isEmpty(), qPrintable(again));
    QCOMPARE(QFile::permissions(fresh), kept);
}

// A single comma or point is the decimal sign. When both occur, the last one is decimal and the
// other separates groups, so "1.234,5" and "1,234.5" both give 1234.5. Rows that are not ok carry
// 0.0 only to fill the column.
void TestExchangeFiles::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("ok");
    QTest::newRow("comma") << u"72,6"_s << 72.6 << true;
    QTest::newRow("point") << u"72.6"_s << 72.6 << true;
    QTest::newRow("blanks between groups") << u"23 700"_s << 23700.0 << true;
    QTest::newRow("no-break blank") << u"1\u00A0234,5"_s << 1234.5 << true;
    QTest::newRow("points between groups") << u"1.234,5"_s << 1234.5 << true;
    QTest::newRow("commas between groups") << u"1,234.5"_s << 1234.5 << true;
    QTest::newRow("negative") << u"-5"_s << -5.0 << true;
    QTest::newRow("exponent") << u"1,5E3"_s << 1500.0 << true;
    // The whole text must be a number here, unlike core::leadingNumber(), which reads 12 from the
    // same text.
    QTest::newRow("trailing letters") << u"12abc"_s << 0.0 << false;
    QTest::newRow("two numbers") << u"12,5,6"_s << 0.0 << false;
    QTest::newRow("empty") << QString() << 0.0 << false;
}

void TestExchangeFiles::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, number);
    QFETCH(bool, ok);
    const std::optional<double> read = exchange::decimalNumber(text);
    QCOMPARE(read.has_value(), ok);
    // A refused text leaves the optional empty, and reading its value then would be undefined
    // behaviour.
    if (ok)
        QCOMPARE(*read, number);
}

// An empty "column" marks a header that the catalog does not know. The other rows show how loosely
// captions match: letter case, units in brackets, a closing colon and ё in place of е make no
// difference.
void TestExchangeFiles::headers_data()
{
    QTest::addColumn<exchange::Catalog>("catalog");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("column");
    using exchange::Catalog;
    QTest::newRow("list caption") << Catalog::Wagons << u"№ цистерны"_s << u"W_NOMER"_s;
    QTest::newRow("view column") << Catalog::Wagons << u"w_load_vol"_s << u"W_LOAD_VOL"_s;
    QTest::newRow("dialog caption") << Catalog::Wagons << u"Макс. вес брутто [кг]:"_s << u"W_MAX_W"_s;
    QTest::newRow("without unit") << Catalog::Wagons << u"Вес тары"_s << u"W_EMPTY_W"_s;
    QTest::newRow("other unit form") << Catalog::WagonTypes << u"Объём цистерны (м³)"_s << u"WT_VOLUME"_s;
    QTest::newRow("number sign") << Catalog::Orders << u"Номер приказа"_s << u"OD_ORDER_NOMER"_s;
    // The same caption may mean different columns in different catalogs, so a header is mapped
    // only together with its catalog.
    QTest::newRow("same caption, other catalog") << Catalog::Products << u"Номер"_s << u"P_NOMER"_s;
    QTest::newRow("unknown") << Catalog::Tanks << u"Емкость, м3"_s << QString();
}

void TestExchangeFiles::headers()
{
    QFETCH(exchange::Catalog, catalog);
    QFETCH(QString, header);
    QFETCH(QString, column);
    const exchange::HeaderMapping mapping = exchange::mapHeader(catalog, { header });
    // One entry for each header of the file: an index into the fields of the catalog's spec, or a
    // negative number if the header is unknown. The sign must be checked before the index is used.
    const int field = mapping.fields.at(0);
    QCOMPARE(field < 0 ? QString() : exchange::catalogSpec(catalog).fields.at(field).column, column);
    QCOMPARE(mapping.unknown.size(), column.isEmpty() ? 1 : 0);
    // A remembered choice maps it.
    if (column.isEmpty()) {
        // Remembered choices are keyed by headerKey() of the caption, not by the caption as
        // written, and name the column to use.
        const exchange::HeaderMapping chosen
            = exchange::mapHeader(catalog, { header }, { { exchange::headerKey(header), u"T_NAME"_s } });
        // The place of T_NAME among the fields of Tanks, the only catalog with an unknown header
        // above. Reordering those fields changes this number.
        QCOMPARE(chosen.fields.at(0), 2);
        QVERIFY(chosen.unknown.isEmpty());
    }
}

void TestExchangeFiles::planOfTankCars()
{
    using namespace exchange;
    OpenedTable opened = openTable(data(u"wagons-1251.csv"_s));
    QVERIFY(opened.source);
    NoProgress progress;
    const TableRows table = readRows(*opened.source, progress);
    QVERIFY2(table.problem.isEmpty(), qPrintable(table.problem));
    QCOMPARE(table.description, u"CSV, Windows-1251, разделитель «;»"_s);

    // What the database holds: two of the cars, three types.
    ExistingRecords existing;
    // The six figures stand in the same order as positions 2 to 7 of a car's values, which lets a
    // type fill in a car that lacks them.
    existing.types.insert(u"15-1443"_s, { 1, { 23700.0, 93500.0, 69800.0, 72.6, 73.1, 1 } });
    existing.types.insert(u"15-1500"_s, { 2, { 48800.0, 188000.0, 125000.0, 138.5, 140.0, 3 } });
    existing.types.insert(u"15-150Б"_s, { 3, { 26000.0, 94000.0, 66000.0, 52.5, 54.0, 1 } });
    // "values" and "ids" run in parallel, and byKey leads from a car's number to its index in
    // both. The index is the size before appending, so the insert must come first: the first car
    // gets 0, the second 1.
    const auto car = [&](const QString& number, int id, QVariantList values) {
        existing.byKey.insert(number, int(existing.values.size()));
        existing.values.append(values);
        existing.ids.append(id);
    };
    car(u"50012343"_s, 11,
        { u"50012343"_s, u"15-1443"_s, 23700.0, 93500.0, 69800.0, 72.6, 73.1, 1, 1, u"после ремонта"_s, u"П-101"_s,
            u"С-1"_s });
    car(u"50012509"_s, 12,
        { u"50012509"_s, u"15-1443"_s, 23650.0, 93500.0, 69850.0, 72.6, 73.1, 1, 1, QString(), u"П-102"_s, QString() });

    const ImportPlan plan = makePlan(Catalog::Wagons, table, mapHeader(Catalog::Wagons, table.header), existing);
    QVERIFY2(plan.problem.isEmpty(), qPrintable(plan.problem));
    QStringList got;
    for (const PlanRow& row : plan.rows) {
        // Indexed by the number of the action, so the names must follow the order of its
        // enumerators.
        const char* actions[] = { "create", "update", "same", "refused" };
        got.append(
            QString::number(row.line) + u' ' + QString::fromLatin1(actions[int(row.action)]) + u' ' + row.reason);
    }
    const QStringList expected {
        u"2 create "_s,
        u"3 same "_s,
        u"4 update "_s,
        u"5 refused Номер цистерны «50012340» введен некорректно: нужны 8 цифр с верной контрольной цифрой."_s,
        u"6 refused Тип цистерны «99-999» не найден в справочнике типов цистерн."_s,
        u"7 refused «Комментарий»: Текст содержит недопустимые символы (управляющие, скрытые или неполные символы Юникода)!"_s,
        u"9 create "_s,
        u"10 create "_s,
        u"11 refused «№ цистерны» 51010056 встречается в файле несколько раз (строки 11, 12)."_s,
        u"12 refused «№ цистерны» 51010056 встречается в файле несколько раз (строки 11, 12)."_s,
        u"13 refused «Вес тары, кг»: «-5» — не число больше нуля."_s,
    };
    QCOMPARE(got, expected);
    // The car without figures took its type's; the one that changed keeps what the file lacks.
    QCOMPARE(plan.rows.at(6).values,
        (QVariantList { u"51010031"_s, u"15-1500"_s, 48800.0, 188000.0, 125000.0, 138.5, 140.0, 3, 1,
            u"Цистерна по типу"_s, QString(), QString() }));
    QCOMPARE(plan.rows.at(6).typeId, 2);
    QCOMPARE(plan.rows.at(2).values.at(wagon::Active), QVariant(0));
    // The file has no passport column, so the update keeps the stored value instead of clearing
    // it.
    QCOMPARE(plan.rows.at(2).values.at(wagon::Passport), QVariant(u"П-102"_s));
    QCOMPARE(plan.rows.at(2).id, 12);
    // The car's own figure, written "23 800" in the file, wins over the 23700 of its type.
    QCOMPARE(plan.rows.at(0).values.at(wagon::Empty), QVariant(23800.0));
}

// Starts a core application without a GUI. The include below is needed because a class with
// Q_OBJECT is defined in a .cpp file, so its generated code has to be compiled here.
QTEST_GUILESS_MAIN(TestExchangeFiles)
#include "test_exchange_files.moc"
