// The QML-facing interface of the order, its items and option groups: property lists and the
// setter rule (store a different value, emit it once, report the change; amounts stay finite).
#include "order/optiongroup.h"
#include "order/veskorder.h"
#include "order/veskorderitem.h"
#include "tests/support/testsupport.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QtTest>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// name:type:access ("RW", "R" with a signal, "N" read-only without one, "C" constant)
const char* const orderProps[] = {
    "custAddress:QString:RW",      "custName:QString:RW",   "custAddr:QString:RW",
    "custPcode:QString:RW",        "custPhone:QString:RW",  "custEmail:QString:RW",
    "jobNotes:QString:RW",         "orderNotes:QString:RW", "quoteNotes:QString:RW",
    "orderID:QString:R",           "manOrderID:QString:RW", "currentRoom:QString:RW",
    "warning:QString:R",           "numWarns:int:R",        "blindprice:QString:R",
    "blindpriceex:QString:R",      "optsMargin:double:R",   "itemsMargin:double:R",
    "partsPrice:double:R",         "fittingCost:double:RW", "deposit:double:RW",
    "paytype:QString:RW",          "discount:double:RW",    "balance:double:RW",
    "signature:QString:RW",        "date:QDateTime:RW",     "sentDate:QDateTime:RW",
    "appointment:QDateTime:RW",    "apmins:int:RW",         "apType:QString:RW",
    "confirmed:bool:RW",           "orderState:int:RW",     "changed:bool:RW",
    "mailCheckResult:int:RW",      "perItemPrice:bool:RW",  "exVat:bool:RW",
    "sendEmailToCustomer:bool:RW", "agreeChk:bool:RW",      "properties:QVariantMap:RW",
};
// Position matters: declared() compares entry i with the i-th property the class itself declares,
// so a new property must be inserted here at the same place as in the class. The count row in
// declared_data() has to follow.
const char* const itemProps[] = {
    "room:QString:RW",
    "bl_width:int:RW",
    "bl_drop:int:RW",
    "bl_fixheight:int:RW",
    "bl_inches:bool:RW",
    "bl_inchesJob:bool:RW",
    "bl_controls:QString:RW",
    "bl_fixType:QString:RW",
    "bl_measureType:QString:RW",
    "bl_notes:QString:RW",
    "bl_notesInc:bool:RW",
    "bl_multiple:int:RW",
    "bl_product:QString:RW",
    "bl_supplier:QString:RW",
    "bl_range:QString:RW",
    "bl_color:QString:RW",
    "bl_bandOverride:QString:RW",
    "bl_band:QString:RW",
    "bl_warning:QString:RW",
    "bl_exclude:bool:RW",
    "extras_price:double:C",
    "item_price:double:RW",
    "m_warnings:QStringList:N",
    "manualPrice:bool:RW",
    "calcMap:QVariantMap:RW",
    "dataMap:QVariantMap:RW",
    "m_controls:QStringList:N",
    "panelsDesc:QString:R",
};
// The "R" entries here and in the lists above have no writable property, so each of them needs an
// entry in assigners() for setters() to cover it.
const char* const groupProps[] = {
    "optionGroup:QString:R",
    "description:QString:RW",
    "price:QString:RW",
    "manualPrice:bool:RW",
    "multiple:int:RW",
    "descList:QStringList:R",
    "isReqd:bool:R",
    "isMulti:bool:R",
    "isAdded:bool:R",
    "notes:QString:R",
    "optsCalcMap:QVariantMap:RW",
};

using Assigner = std::function<bool(QObject*, const QVariant&)>;

// The cast is unchecked. The assigner keys carry the class name, and callSetter() must be given
// the same class as the object was made with.
template <class T>
T* as(QObject* o)
{
    return static_cast<T*>(o);
}

// Setters for properties that QML may read and watch but not write. The key is "Class.property",
// and each entry calls the matching assign_ method and passes on its result, true when the value
// changed.
const QHash<QString, Assigner>& assigners()
{
    // Built once on the first call and then shared, so the returned reference stays valid for the
    // whole run.
    static const QHash<QString, Assigner> table = {
        {"VeskOrder.orderID",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrder>(o)->assign_orderID(v.toString());
         }},
        {"VeskOrder.warning",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrder>(o)->assign_warning(v.toString());
         }},
        {"VeskOrder.numWarns",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrder>(o)->assign_numWarns(v.toInt());
         }},
        {"VeskOrder.blindprice",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrder>(o)->assign_blindprice(v.toString());
         }},
        {"VeskOrder.blindpriceex",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrder>(o)->assign_blindpriceex(v.toString());
         }},
        {"VeskOrder.optsMargin",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrder>(o)->assign_optsMargin(v.toDouble());
         }},
        {"VeskOrder.itemsMargin",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrder>(o)->assign_itemsMargin(v.toDouble());
         }},
        {"VeskOrder.partsPrice",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrder>(o)->assign_partsPrice(v.toDouble());
         }},
        {"VeskOrderItem.panelsDesc",
         [](QObject* o, const QVariant& v) {
             return as<VeskOrderItem>(o)->assign_panelsDesc(v.toString());
         }},
        {"OptionGroup.optionGroup",
         [](QObject* o, const QVariant& v) {
             return as<OptionGroup>(o)->assign_optionGroup(v.toString());
         }},
        {"OptionGroup.descList",
         [](QObject* o, const QVariant& v) {
             return as<OptionGroup>(o)->assign_descList(v.toStringList());
         }},
        {"OptionGroup.isReqd",
         [](QObject* o, const QVariant& v) {
             return as<OptionGroup>(o)->assign_isReqd(v.toBool());
         }},
        {"OptionGroup.isMulti",
         [](QObject* o, const QVariant& v) {
             return as<OptionGroup>(o)->assign_isMulti(v.toBool());
         }},
        {"OptionGroup.isAdded",
         [](QObject* o, const QVariant& v) {
             return as<OptionGroup>(o)->assign_isAdded(v.toBool());
         }},
        {"OptionGroup.notes",
         [](QObject* o, const QVariant& v) {
             return as<OptionGroup>(o)->assign_notes(v.toString());
         }},
    };
    return table;
}

// A fresh object of the class; items and groups hang off one order.
QObject* make(const QString& cls, VeskOrder* order)
{
    // The object is a child of the order and is deleted with it, so the tests keep the owner on
    // the stack and never delete the result themselves.
    if (cls == QLatin1String("VeskOrder"))
        return new VeskOrder(order);
    if (cls == QLatin1String("VeskOrderItem"))
        return new VeskOrderItem(order);
    // Any other class name ends up here, so a misspelt class yields an OptionGroup instead of an
    // error; metaOf() falls back the same way.
    return new OptionGroup(order);
}

// Gives the property table without creating an object, which lets the data functions build their
// rows before any order exists.
const QMetaObject* metaOf(const QString& cls)
{
    if (cls == QLatin1String("VeskOrder"))
        return &VeskOrder::staticMetaObject;
    if (cls == QLatin1String("VeskOrderItem"))
        return &VeskOrderItem::staticMetaObject;
    return &OptionGroup::staticMetaObject;
}

// A value of the property's type that differs from `old`.
QVariant otherValue(const QVariant& old, int type)
{
    switch (type) {
    case QMetaType::Bool:
        return !old.toBool();
    case QMetaType::Int:
        // An offset from the old value differs whatever the default is: apmins starts at 30 and
        // becomes 37.
        return old.toInt() + 7;
    case QMetaType::Double:
        // 12.5 has an exact binary form, so adding it to a small whole default brings no rounding
        // into the later comparison.
        return old.toDouble() + 12.5;
    case QMetaType::QDateTime:
        // The milliseconds are there on purpose: a setter that cut the time to whole seconds would
        // fail the comparison.
        return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123), Qt::UTC);
    case QMetaType::QStringList:
        // The empty second entry shows that the list is stored as it is, without dropping blanks.
        return QStringList{QStringLiteral("a"), QString()};
    case QMetaType::QVariantMap:
        return QVariantMap{{QStringLiteral("k"), 1.5}};
    default:
        // Strings come here, and so would any type without a case above; appending to the old text
        // makes the result differ even when the old text is empty.
        return old.toString() + QStringLiteral(" new");
    }
}

// Calls set_<prop> (a slot) or the class's assigner; returns the setter's result.
bool callSetter(QObject* obj, const QString& cls, const QString& prop, const QVariant& value)
{
    // value() returns an empty std::function for a missing key, which tests as false, so writable
    // properties go on to the lookup by name.
    const auto assigner = assigners().value(cls + QLatin1Char('.') + prop);
    if (assigner)
        return assigner(obj, value);
    const QMetaObject* mo = obj->metaObject();
    const QByteArray name = "set_" + prop.toLatin1();
    // The search covers inherited methods too and takes the first one with the right name and a
    // single parameter.
    for (int i = 0; i < mo->methodCount(); ++i) {
        const QMetaMethod m = mo->method(i);
        if (m.name() != name || m.parameterCount() != 1)
            continue;
        QVariant arg = value;
        // invoke() receives a bare pointer to the data, so the variant must already hold exactly
        // the parameter's type; without the conversion the slot could read memory of another type.
        arg.convert(m.parameterType(0));
        bool result = false;
        // A direct connection runs the slot before invoke() returns, so result is filled by the
        // time it is read. A slot that does not return bool makes invoke() fail and ends the run.
        if (!m.invoke(obj, Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                      QGenericArgument(QMetaType::typeName(m.parameterType(0)), arg.constData())))
            qFatal("invoke failed");
        return result;
    }
    // qFatal() ends the program, so a property without a setter cannot pass as "nothing changed".
    // The return below it is never reached.
    qFatal("no setter for %s", qPrintable(prop));
    return false;
}

}

// Checks the three classes through their meta-objects, so what is tested is what QML sees. The
// declaration tests compare against the lists above, while the setter rows are taken from the
// meta-objects, so a new writable property gets its setter test without being listed.
class TestOrderProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::initApplicationFolders(); }
    void declared_data();
    void declared();
    void setters_data();
    void setters();
    void nonFiniteAmounts_data();
    void nonFiniteAmounts();
    void enumFromMetaObject();
};

void TestOrderProperties::declared_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("declaration");
    // The row index doubles as the property's position among those its class declares.
    const auto add = [](const char* cls, const char* const* declarations, int n) {
        for (int i = 0; i < n; ++i)
            QTest::addRow("%s.%d", cls, i)
                << QString::fromLatin1(cls) << i << QString::fromLatin1(declarations[i]);
    };
    add("VeskOrder", orderProps, int(std::size(orderProps)));
    add("VeskOrderItem", itemProps, int(std::size(itemProps)));
    add("OptionGroup", groupProps, int(std::size(groupProps)));
    // A negative index marks a count row: -39 means that the class must declare 39 properties of
    // its own. Without these rows a property added at the end would go unnoticed, since the
    // indexed rows stop at the end of each list.
    QTest::newRow("VeskOrder.count") << "VeskOrder" << -39 << QString();
    QTest::newRow("VeskOrderItem.count") << "VeskOrderItem" << -28 << QString();
    QTest::newRow("OptionGroup.count") << "OptionGroup" << -11 << QString();
}

void TestOrderProperties::declared()
{
    QFETCH(QString, cls);
    QFETCH(int, index);
    QFETCH(QString, declaration);
    const QMetaObject* mo = metaOf(cls);
    // propertyCount() includes inherited properties such as QObject's objectName, and the offset
    // takes them out again. Index 0 of VeskOrder is therefore custAddress and not objectName.
    const int own = mo->propertyCount() - mo->propertyOffset();
    if (index < 0) {
        QCOMPARE(own, -index);
        return;
    }
    const QStringList parts = declaration.split(QLatin1Char(':'));
    const QMetaProperty p = mo->property(mo->propertyOffset() + index);
    QCOMPARE(QString::fromLatin1(p.name()), parts[0]);
    QCOMPARE(QString::fromLatin1(p.typeName()), parts[1]);
    const QString access = parts[2];
    // The three flags are checked separately: "R" has a signal but no write access, while "N"
    // fails all three tests.
    QCOMPARE(p.isWritable(), access == QLatin1String("RW"));
    QCOMPARE(p.hasNotifySignal(), access == QLatin1String("RW") || access == QLatin1String("R"));
    QCOMPARE(p.isConstant(), access == QLatin1String("C"));
    if (p.hasNotifySignal()) {
        const QMetaMethod sig = p.notifySignal();
        // The signal must be named after the property and carry the new value in the property's
        // own type; setters() relies on that when it reads the first argument.
        QCOMPARE(QString::fromLatin1(sig.name()), parts[0] + QStringLiteral("Changed"));
        QCOMPARE(sig.parameterCount(), 1);
        QCOMPARE(sig.parameterType(0), p.userType());
    }
}

void TestOrderProperties::setters_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("prop");
    for (const char* cls : {"VeskOrder", "VeskOrderItem", "OptionGroup"}) {
        const QMetaObject* mo = metaOf(QString::fromLatin1(cls));
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            const QString name = QString::fromLatin1(p.name());
            // Read-only properties qualify if they have an assigner. Constant ones and those
            // without a signal are left out, as setters() needs a signal to watch.
            if (p.isWritable()
                || assigners().contains(QString::fromLatin1(cls) + QLatin1Char('.') + name))
                QTest::addRow("%s.%s", cls, p.name()) << QString::fromLatin1(cls) << name;
        }
    }
}

void TestOrderProperties::setters()
{
    QFETCH(QString, cls);
    QFETCH(QString, prop);
    VeskOrder owner;
    QObject* obj = make(cls, &owner);
    const QMetaProperty p =
        obj->metaObject()->property(obj->metaObject()->indexOfProperty(qPrintable(prop)));
    QVERIFY(p.hasNotifySignal());
    // The spy is attached before the first setter call, so its count covers both the change and
    // the repeated value.
    QSignalSpy spy(obj, p.notifySignal());

    // The new value is derived from the current one, so the first call must report a change
    // whatever default the class has.
    const QVariant value = otherValue(p.read(obj), p.userType());
    QVERIFY(callSetter(obj, cls, prop, value));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0), value);
    QCOMPARE(p.read(obj), value);

    // The same value again, as a separate copy: nothing changes, nothing is emitted.
    QVariant same = value;
    // A copied variant shares its map data with the original. A map built anew forces the setter
    // to compare contents, not just the shared data.
    if (p.userType() == QMetaType::QVariantMap)
        same = QVariantMap{{QStringLiteral("k"), 1.5}};
    QVERIFY(!callSetter(obj, cls, prop, same));
    QCOMPARE(spy.count(), 1);
}

void TestOrderProperties::nonFiniteAmounts_data()
{
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("prop");
    // These are the seven amounts of VeskOrder declared as double. The item's extras_price is
    // constant and has no such setter, so enumFromMetaObject() covers it.
    for (const char* name : {"optsMargin", "itemsMargin", "partsPrice", "fittingCost", "deposit",
                             "discount", "balance"})
        QTest::addRow("VeskOrder.%s", name) << "VeskOrder" << QString::fromLatin1(name);
    QTest::newRow("VeskOrderItem.item_price") << "VeskOrderItem"
                                              << "item_price";
}

void TestOrderProperties::nonFiniteAmounts()
{
    QFETCH(QString, cls);
    QFETCH(QString, prop);
    VeskOrder owner;
    QObject* obj = make(cls, &owner);
    // Starting from 5 makes the step to 0 a visible change; from 0 the next call would rightly
    // return false.
    QVERIFY(callSetter(obj, cls, prop, 5.0));
    QCOMPARE(obj->property(qPrintable(prop)).toDouble(), 5.0);
    QVERIFY(callSetter(obj, cls, prop, std::nan("")));
    QCOMPARE(obj->property(qPrintable(prop)).toDouble(), 0.0);
    // NaN never equals itself, so a setter comparing the raw argument would report a change every
    // time. False here shows that the value becomes 0 before it is compared: 0 against the stored
    // 0.
    QVERIFY(!callSetter(obj, cls, prop, std::nan("")));
    QVERIFY(callSetter(obj, cls, prop, 5.0));
    // HUGE_VAL is positive infinity, which must also be stored as 0; the 5 set just before makes
    // that count as a change.
    QVERIFY(callSetter(obj, cls, prop, HUGE_VAL));
    QCOMPARE(obj->property(qPrintable(prop)).toDouble(), 0.0);
}

void TestOrderProperties::enumFromMetaObject()
{
    const QMetaEnum e = QMetaEnum::fromType<VeskOrder::OrderState>();
    // Keys are looked up by name, so the test pins the numbers behind the names: inserting a state
    // in the middle would shift the later ones.
    QCOMPARE(e.keyCount(), 9);
    QCOMPARE(e.keyToValue("ForPosting"), 3);
    QCOMPARE(e.keyToValue("ToSupplier"), 8);

    VeskOrder owner;
    VeskOrderItem item(&owner);
    // extras_price has no notify signal and is constant to QML, so it is filled through its own
    // store method, which must apply the same finite rule.
    item.store_extras_price(std::nan(""));
    QCOMPARE(item.extras_price(), 0.0);
    item.store_extras_price(-HUGE_VAL);
    QCOMPARE(item.extras_price(), 0.0);
}

QTEST_MAIN(TestOrderProperties)
#include "tst_orderproperties.moc"
