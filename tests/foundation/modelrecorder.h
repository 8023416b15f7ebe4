/*
 * Turns the signals of one list model into lines of text in a single log, so that a test can
 * compare both which notifications came and in what order. The constructor makes all the
 * connections and hands the recorder to the model as its child, so the recorder and its log live
 * no longer than the model. Row signals go through one formatting helper, while resets and count
 * changes are appended directly.
 */
#pragma once

#include <QAbstractItemModel>
#include <QMetaMethod>
#include <QObject>
#include <QStringList>
#include <QVector>

// Logs a list model's row, data and count signals in order, with the `count` property as it reads
// inside the rowsInserted/rowsRemoved handlers.
class ModelRecorder : public QObject
{
    Q_OBJECT
public:
    explicit ModelRecorder(QAbstractItemModel* model) : QObject(model), m_model(model)
    {
        connect(
            model, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) { add("aboutToInsert", first, last); });
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) {
                    // For rows 2 to 3 added to a model whose count then reads 5, the entry is
                    // "inserted 2 3 count=5". The extra text brings its own leading blank, because
                    // add() puts none before it.
                    add("inserted", first, last, QStringLiteral(" count=%1").arg(count()));
                });
        connect(
            model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { add("aboutToRemove", first, last); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    add("removed", first, last, QStringLiteral(" count=%1").arg(count()));
                });
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int dest) {
                    // Qt counts the destination as it stood before the move: one row taken from 0
                    // to 1 is logged as "aboutToMove 0 0 to 2".
                    add("aboutToMove", first, last, QStringLiteral(" to %1").arg(dest));
                });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex&, int first, int last, const QModelIndex&, int dest) {
                    add("moved", first, last, QStringLiteral(" to %1").arg(dest));
                });
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& tl, const QModelIndex& br, const QVector<int>& roles) {
                    // Qt sends an empty role list when any role may have changed; the entry then
                    // ends in a blank with no numbers after it.
                    QStringList r;
                    for (int role : roles)
                        r.append(QString::number(role));
                    add("dataChanged", tl.row(), br.row(),
                        QLatin1Char(' ') + r.join(QLatin1Char(',')));
                });
        connect(model, &QAbstractItemModel::modelReset, this,
                [this] { log.append(QStringLiteral("reset")); });
        const QMetaObject* meta = model->metaObject();
        // QAbstractItemModel declares no countChanged, so the signal is looked up by signature at
        // run time. indexOfSignal() gives -1 when the form with an int is absent, and the form
        // without arguments is connected instead.
        const int withCount = meta->indexOfSignal("countChanged(int)");
        const QMetaObject* own = metaObject();
        if (withCount >= 0)
            connect(model, meta->method(withCount), this,
                    own->method(own->indexOfSlot("onCountChanged(int)")));
        else
            connect(model, meta->method(meta->indexOfSignal("countChanged()")), this,
                    own->method(own->indexOfSlot("onCountChanged()")));
    }

    QStringList log;

private slots:
    void onCountChanged() { log.append(QStringLiteral("countChanged count=%1").arg(count())); }
    void onCountChanged(int count)
    {
        // The parameter hides the method of the same name, hence this->. Logging both shows when
        // the value sent differs from the property.
        log.append(QStringLiteral("countChanged(%1) count=%2").arg(count).arg(this->count()));
    }

private:
    int count() const { return m_model->property("count").toInt(); }
    void add(const char* what, int first, int last, const QString& extra = {})
    {
        log.append(
            QStringLiteral("%1 %2 %3%4").arg(QLatin1String(what)).arg(first).arg(last).arg(extra));
    }

    QAbstractItemModel* m_model;
};
