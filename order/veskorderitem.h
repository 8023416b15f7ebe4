#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class OptionGroup;
class OrderJsonWriter;
class QJsonObject;
class VeskOrder;
template <class T>
class QQmlObjectListModel;

// One shutter of the order: where it goes, its sizes, its catalogue choices, options and price.
class VeskOrderItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString room READ room WRITE set_room NOTIFY roomChanged)
    Q_PROPERTY(int bl_width READ bl_width WRITE set_bl_width NOTIFY bl_widthChanged)
    Q_PROPERTY(int bl_drop READ bl_drop WRITE set_bl_drop NOTIFY bl_dropChanged)
    Q_PROPERTY(int bl_fixheight READ bl_fixheight WRITE set_bl_fixheight NOTIFY bl_fixheightChanged)
    Q_PROPERTY(bool bl_inches READ bl_inches WRITE set_bl_inches NOTIFY bl_inchesChanged)
    Q_PROPERTY(
        bool bl_inchesJob READ bl_inchesJob WRITE set_bl_inchesJob NOTIFY bl_inchesJobChanged)
    Q_PROPERTY(QString bl_controls READ bl_controls WRITE set_bl_controls NOTIFY bl_controlsChanged)
    Q_PROPERTY(QString bl_fixType READ bl_fixType WRITE set_bl_fixType NOTIFY bl_fixTypeChanged)
    Q_PROPERTY(QString bl_measureType READ bl_measureType WRITE set_bl_measureType NOTIFY
                   bl_measureTypeChanged)
    Q_PROPERTY(QString bl_notes READ bl_notes WRITE set_bl_notes NOTIFY bl_notesChanged)
    Q_PROPERTY(bool bl_notesInc READ bl_notesInc WRITE set_bl_notesInc NOTIFY bl_notesIncChanged)
    Q_PROPERTY(int bl_multiple READ bl_multiple WRITE set_bl_multiple NOTIFY bl_multipleChanged)
    Q_PROPERTY(QString bl_product READ bl_product WRITE set_bl_product NOTIFY bl_productChanged)
    Q_PROPERTY(QString bl_supplier READ bl_supplier WRITE set_bl_supplier NOTIFY bl_supplierChanged)
    Q_PROPERTY(QString bl_range READ bl_range WRITE set_bl_range NOTIFY bl_rangeChanged)
    Q_PROPERTY(QString bl_color READ bl_color WRITE set_bl_color NOTIFY bl_colorChanged)
    Q_PROPERTY(QString bl_bandOverride READ bl_bandOverride WRITE set_bl_bandOverride NOTIFY
                   bl_bandOverrideChanged)
    Q_PROPERTY(QString bl_band READ bl_band WRITE set_bl_band NOTIFY bl_bandChanged)
    Q_PROPERTY(QString bl_warning READ bl_warning WRITE set_bl_warning NOTIFY bl_warningChanged)
    Q_PROPERTY(bool bl_exclude READ bl_exclude WRITE set_bl_exclude NOTIFY bl_excludeChanged)
    // Pricing changes it, yet it is declared constant: screens read it imperatively.
    Q_PROPERTY(double extras_price READ extras_price CONSTANT)
    Q_PROPERTY(double item_price READ item_price WRITE set_item_price NOTIFY item_priceChanged)
    Q_PROPERTY(QStringList m_warnings READ warningsList)
    Q_PROPERTY(bool manualPrice READ manualPrice WRITE set_manualPrice NOTIFY manualPriceChanged)
    Q_PROPERTY(QVariantMap calcMap READ calcMap WRITE set_calcMap NOTIFY calcMapChanged)
    Q_PROPERTY(QVariantMap dataMap READ dataMap WRITE set_dataMap NOTIFY dataMapChanged)
    Q_PROPERTY(QStringList m_controls READ controlsList)
    Q_PROPERTY(QString panelsDesc READ panelsDesc NOTIFY panelsDescChanged)

public:
    enum clearType {
        ClearColour = 0,
        ClearRange = 1,
        ClearSupplier = 2,
        ClearProduct = 3,
    };
    Q_ENUM(clearType)

    explicit VeskOrderItem(VeskOrder* order);
    ~VeskOrderItem() override;

    // Resets the catalogue choices from `level` down and the pricing fields, without signals.
    void clear(clearType level);
    // Takes every group out of the option list and frees those this item owns.
    void dropOptionGroups();
    // Takes the first group of that name out of the list, freeing it when this item owns it.
    void dropOptionGroup(const QString& groupName);
    // Takes over another item's catalogue choices, band, inches flags, data map and options.
    void copyFrom(const VeskOrderItem& src);

    // The item's object in the order file. Reading stores every key without a signal.
    void write(QJsonObject& json) const;
    // The same object as the next element of the writer's current array.
    // An unchanged item is written from the text it was last written as: with hundreds of items
    // an autosave on every keystroke would otherwise spend its time writing the same text.
    void write(OrderJsonWriter& out) const;
    void read(const QJsonObject& json);
    // Makes option groups from the arrays of files written before groups were objects.
    void extrasToOptions(const QJsonObject& json);

    Q_INVOKABLE OptionGroup* getOptionGroup(QString groupName) const;
    Q_INVOKABLE QStringList getDescList(QString optionGroup) const;
    QString getGroupDescription(const QString& groupName) const;
    QString getGroupCode(const QString& groupName) const;
    Q_INVOKABLE QString itemInfo(int optionIndex) const;

    QQmlObjectListModel<OptionGroup>* optionsModel() const { return m_optionsModel; }

    QString room() const { return m_room; }
    int bl_width() const { return m_bl_width; }
    int bl_drop() const { return m_bl_drop; }
    int bl_fixheight() const { return m_bl_fixheight; }
    bool bl_inches() const { return m_bl_inches; }
    bool bl_inchesJob() const { return m_bl_inchesJob; }
    QString bl_controls() const { return m_bl_controls; }
    QString bl_fixType() const { return m_bl_fixType; }
    QString bl_measureType() const { return m_bl_measureType; }
    QString bl_notes() const { return m_bl_notes; }
    bool bl_notesInc() const { return m_bl_notesInc; }
    int bl_multiple() const { return m_bl_multiple; }
    QString bl_product() const { return m_bl_product; }
    QString bl_supplier() const { return m_bl_supplier; }
    QString bl_range() const { return m_bl_range; }
    QString bl_color() const { return m_bl_color; }
    QString bl_bandOverride() const { return m_bl_bandOverride; }
    QString bl_band() const { return m_bl_band; }
    QString bl_warning() const { return m_bl_warning; }
    bool bl_exclude() const { return m_bl_exclude; }
    double extras_price() const { return m_extras_price; }
    double item_price() const { return m_item_price; }
    QStringList warningsList() const { return m_warnings; }
    bool manualPrice() const { return m_manualPrice; }
    QVariantMap calcMap() const { return m_calcMap; }
    QVariantMap dataMap() const { return m_dataMap; }
    QStringList controlsList() const { return m_controls; }
    QString panelsDesc() const { return m_panelsDesc; }

    // Whether the margins the review lines last wrote (the item's and its groups') still belong
    // to the item's fields as they are; keepMargins records them once written.
    bool marginsKept() const;
    void keepMargins();

    bool assign_panelsDesc(const QString& panelsDesc);
    // The options price has no signal; a non-finite value is stored as 0.
    void store_extras_price(double extras_price);

    // Unexposed members, and the two lists that are read but never announced.
    QString btypeCode; // the range table's type code of the chosen range
    QString fabricCode; // the range table's fabric code of the chosen range
    bool m_turn = false; // the fabric must be turned
    double m_itemMargin = 0; // margin of one unit, written by the review lines
    double m_optsMargin = 0; // summed margin of the options, written by the review lines
    QStringList m_warnings; // filled by item processing
    QStringList m_controls; // control choices; always empty in this system

public slots:
    bool set_room(const QString& room);
    bool set_bl_width(int bl_width);
    bool set_bl_drop(int bl_drop);
    bool set_bl_fixheight(int bl_fixheight);
    bool set_bl_inches(bool bl_inches);
    bool set_bl_inchesJob(bool bl_inchesJob);
    bool set_bl_controls(const QString& bl_controls);
    bool set_bl_fixType(const QString& bl_fixType);
    bool set_bl_measureType(const QString& bl_measureType);
    bool set_bl_notes(const QString& bl_notes);
    bool set_bl_notesInc(bool bl_notesInc);
    bool set_bl_multiple(int bl_multiple);
    bool set_bl_product(const QString& bl_product);
    bool set_bl_supplier(const QString& bl_supplier);
    bool set_bl_range(const QString& bl_range);
    bool set_bl_color(const QString& bl_color);
    bool set_bl_bandOverride(const QString& bl_bandOverride);
    bool set_bl_band(const QString& bl_band);
    bool set_bl_warning(const QString& bl_warning);
    bool set_bl_exclude(bool bl_exclude);
    bool set_item_price(double item_price);
    bool set_manualPrice(bool manualPrice);
    bool set_calcMap(const QVariantMap& calcMap);
    bool set_dataMap(const QVariantMap& dataMap);

signals:
    void roomChanged(const QString& room);
    void bl_widthChanged(int bl_width);
    void bl_dropChanged(int bl_drop);
    void bl_fixheightChanged(int bl_fixheight);
    void bl_inchesChanged(bool bl_inches);
    void bl_inchesJobChanged(bool bl_inchesJob);
    void bl_controlsChanged(const QString& bl_controls);
    void bl_fixTypeChanged(const QString& bl_fixType);
    void bl_measureTypeChanged(const QString& bl_measureType);
    void bl_notesChanged(const QString& bl_notes);
    void bl_notesIncChanged(bool bl_notesInc);
    void bl_multipleChanged(int bl_multiple);
    void bl_productChanged(const QString& bl_product);
    void bl_supplierChanged(const QString& bl_supplier);
    void bl_rangeChanged(const QString& bl_range);
    void bl_colorChanged(const QString& bl_color);
    void bl_bandOverrideChanged(const QString& bl_bandOverride);
    void bl_bandChanged(const QString& bl_band);
    void bl_warningChanged(const QString& bl_warning);
    void bl_excludeChanged(bool bl_exclude);
    void item_priceChanged(double item_price);
    void manualPriceChanged(bool manualPrice);
    void calcMapChanged(const QVariantMap& calcMap);
    void dataMapChanged(const QVariantMap& dataMap);
    void panelsDescChanged(const QString& panelsDesc);

private:
    // The order's members (pricing, file reading) store item fields without signals.
    friend class VeskOrder;

    // A copy of every field the file text and the margins are made of. Fields are also stored
    // directly (pricing, file reading, the review lines), without a signal to tell of it, so
    // what was kept is checked against the fields themselves.
    struct Fields;
    void _writeFields(OrderJsonWriter& out) const;

    QQmlObjectListModel<OptionGroup>* m_optionsModel = nullptr;
    mutable std::unique_ptr<Fields> m_textFields; // what m_keptText was written from
    mutable QByteArray m_keptText;
    std::unique_ptr<Fields> m_marginFields; // what the margins were last reckoned from

    QString m_room;
    int m_bl_width = 0;
    int m_bl_drop = 0;
    int m_bl_fixheight = 0;
    bool m_bl_inches = false;
    bool m_bl_inchesJob = false;
    QString m_bl_controls;
    QString m_bl_fixType;
    QString m_bl_measureType;
    QString m_bl_notes;
    bool m_bl_notesInc = false;
    int m_bl_multiple = 0;
    QString m_bl_product;
    QString m_bl_supplier;
    QString m_bl_range;
    QString m_bl_color;
    QString m_bl_bandOverride;
    QString m_bl_band;
    QString m_bl_warning;
    bool m_bl_exclude = false;
    double m_extras_price = 0;
    double m_item_price = 0;
    bool m_manualPrice = false;
    QVariantMap m_calcMap;
    QVariantMap m_dataMap;
    QString m_panelsDesc;
};
