#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class ComboBoxModel;
class OrderJsonWriter;
class OrderSortFilterProxyModel;
class QGuiApplication;
class QFileInfo;
class QJsonObject;
class QQmlEngine;
class QQmlObjectListModelBase;
class QQmlVariantListModel;
class QSettings;
class VeskOrderItem;
class csvParser;
template <class T>
class QQmlObjectListModel;

// Display names of the order states, indexed by state; filled once by the first order.
extern QStringList orderStateLabels;

// The one current order: customer, appointment, money fields, rooms and their items.
// Its pricing and output members are declared here too, in sections of their own, and defined
// in their subsystems' folders.
class VeskOrder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString custAddress READ custAddress WRITE set_custAddress NOTIFY custAddressChanged)
    Q_PROPERTY(QString custName READ custName WRITE set_custName NOTIFY custNameChanged)
    Q_PROPERTY(QString custAddr READ custAddr WRITE set_custAddr NOTIFY custAddrChanged)
    Q_PROPERTY(QString custPcode READ custPcode WRITE set_custPcode NOTIFY custPcodeChanged)
    Q_PROPERTY(QString custPhone READ custPhone WRITE set_custPhone NOTIFY custPhoneChanged)
    Q_PROPERTY(QString custEmail READ custEmail WRITE set_custEmail NOTIFY custEmailChanged)
    Q_PROPERTY(QString jobNotes READ jobNotes WRITE set_jobNotes NOTIFY jobNotesChanged)
    Q_PROPERTY(QString orderNotes READ orderNotes WRITE set_orderNotes NOTIFY orderNotesChanged)
    Q_PROPERTY(QString quoteNotes READ quoteNotes WRITE set_quoteNotes NOTIFY quoteNotesChanged)
    Q_PROPERTY(QString orderID READ orderID NOTIFY orderIDChanged)
    Q_PROPERTY(QString manOrderID READ manOrderID WRITE set_manOrderID NOTIFY manOrderIDChanged)
    Q_PROPERTY(QString currentRoom READ currentRoom WRITE set_currentRoom NOTIFY currentRoomChanged)
    Q_PROPERTY(QString warning READ warning NOTIFY warningChanged)
    Q_PROPERTY(int numWarns READ numWarns NOTIFY numWarnsChanged)
    Q_PROPERTY(QString blindprice READ blindprice NOTIFY blindpriceChanged)
    Q_PROPERTY(QString blindpriceex READ blindpriceex NOTIFY blindpriceexChanged)
    Q_PROPERTY(double optsMargin READ optsMargin NOTIFY optsMarginChanged)
    Q_PROPERTY(double itemsMargin READ itemsMargin NOTIFY itemsMarginChanged)
    Q_PROPERTY(double partsPrice READ partsPrice NOTIFY partsPriceChanged)
    Q_PROPERTY(double fittingCost READ fittingCost WRITE set_fittingCost NOTIFY fittingCostChanged)
    Q_PROPERTY(double deposit READ deposit WRITE set_deposit NOTIFY depositChanged)
    Q_PROPERTY(QString paytype READ paytype WRITE set_paytype NOTIFY paytypeChanged)
    Q_PROPERTY(double discount READ discount WRITE set_discount NOTIFY discountChanged)
    Q_PROPERTY(double balance READ balance WRITE set_balance NOTIFY balanceChanged)
    Q_PROPERTY(QString signature READ signature WRITE set_signature NOTIFY signatureChanged)
    Q_PROPERTY(QDateTime date READ date WRITE set_date NOTIFY dateChanged)
    Q_PROPERTY(QDateTime sentDate READ sentDate WRITE set_sentDate NOTIFY sentDateChanged)
    Q_PROPERTY(
        QDateTime appointment READ appointment WRITE set_appointment NOTIFY appointmentChanged)
    Q_PROPERTY(int apmins READ apmins WRITE set_apmins NOTIFY apminsChanged)
    Q_PROPERTY(QString apType READ apType WRITE set_apType NOTIFY apTypeChanged)
    Q_PROPERTY(bool confirmed READ confirmed WRITE set_confirmed NOTIFY confirmedChanged)
    Q_PROPERTY(int orderState READ orderState WRITE set_orderState NOTIFY orderStateChanged)
    Q_PROPERTY(bool changed READ changed WRITE set_changed NOTIFY changedChanged)
    Q_PROPERTY(int mailCheckResult READ mailCheckResult WRITE set_mailCheckResult NOTIFY
                   mailCheckResultChanged)
    Q_PROPERTY(
        bool perItemPrice READ perItemPrice WRITE set_perItemPrice NOTIFY perItemPriceChanged)
    Q_PROPERTY(bool exVat READ exVat WRITE set_exVat NOTIFY exVatChanged)
    Q_PROPERTY(bool sendEmailToCustomer READ sendEmailToCustomer WRITE set_sendEmailToCustomer
                   NOTIFY sendEmailToCustomerChanged)
    Q_PROPERTY(bool agreeChk READ agreeChk WRITE set_agreeChk NOTIFY agreeChkChanged)
    Q_PROPERTY(QVariantMap properties READ properties WRITE set_properties NOTIFY propertiesChanged)

public:
    enum OrderState {
        UnKnown = 0,
        Received = 1,
        InProgress = 2,
        ForPosting = 3,
        Posted = 4,
        ForTransfer = 5,
        Import = 6,
        Backup = 7,
        ToSupplier = 8,
    };
    Q_ENUM(OrderState)

    explicit VeskOrder(QObject* parent = nullptr);
    ~VeskOrder() override;

    // ---- Core: the current order ----
    Q_INVOKABLE void clear();
    Q_INVOKABLE void newOrder();
    Q_INVOKABLE void perItemPrices(bool b) { set_perItemPrice(b); }
    Q_INVOKABLE VeskOrderItem* getVeskOrderItem() const { return _currentOrderItem; }
    Q_INVOKABLE QQmlObjectListModelBase* getOptionsModel() const;
    Q_INVOKABLE void clearAppointment() { set_appointment(QDateTime()); }

    // The item the catalogue, option and pricing operations act on; it has no signal.
    VeskOrderItem* currentOrderItem() const { return _currentOrderItem; }
    void setCurrentOrderItem(VeskOrderItem* item) { _currentOrderItem = item; }
    // Millimetres the fabric rules take off the fabric width (setting rw_d).
    double turnAllowance() const { return m_turnAllowance; }

    // ---- Core: rooms and item lists ----
    // Makes and publishes the item, room and combo models; start-up's application engine and a
    // test's plain engine alike. Operations that need the models do nothing before it ran.
    void createModels(QQmlEngine& engine, QGuiApplication* app);
    // Makes a room current and fills the room item list with its items.
    Q_INVOKABLE void setRoomItemsModel(QString room);
    // The review list sorted by another item property (role name).
    Q_INVOKABLE void sortOrdersBy(QByteArray roleName);
    // A new item in a room; the count of the room item list afterwards.
    Q_INVOKABLE int addBlind(QString room);
    Q_INVOKABLE void setBlind(QString room, int blindIndex);
    Q_INVOKABLE void changeRoomName(QString origName, QString newName);
    Q_INVOKABLE void removeBlind(QString room, int blindIndex);
    Q_INVOKABLE void copyToAllInRoom(QString room, int blindIndex);
    Q_INVOKABLE void copyToAllInHouse(QString room, int blindIndex);
    // The current item's row in the room item list, or -1.
    Q_INVOKABLE int indexInRoom();
    Q_INVOKABLE QString inches2mm(QString inches);
    Q_INVOKABLE QString mm2Inches(int mm);
    QQmlObjectListModel<VeskOrderItem>* orderItemsModel() const { return m_orderItemsModel; }
    QQmlObjectListModel<VeskOrderItem>* roomItemsModel() const { return m_roomItemsModel; }
    OrderSortFilterProxyModel* orderItemsProxyModel() const { return m_proxyModel; }
    QQmlVariantListModel* roomsModel() const { return m_roomsModel; }

    // ---- Core: order file ----
    // Fills `json` with the order document; items in list order.
    void write(QJsonObject& json) const;
    // The same document as text: the order file's bytes.
    void write(OrderJsonWriter& out) const;
    // Clears the order, then fills it from `json`; missing keys read as their kind's default.
    void read(const QJsonObject& json);

    // ---- Core: order identifiers ----
    // A new ID that names no existing order file: the custom number when one is set, else a
    // dated ID with the day's sequence number. Both update the numbering settings.
    QString newOrderID();
    QString nextOrderNum();

    // ---- Core: order store ----
    // 0 saves in place (taking a queued file back to the root), 1 queues an in-progress order,
    // 2 re-queues a sent one, other positive values save a queued order in place.
    Q_INVOKABLE bool saveOrder(int completedState);
    Q_INVOKABLE bool saveOrder() { return saveOrder(0); }
    // The order becomes an in-progress copy under a new ID, saved in the root.
    Q_INVOKABLE void copyOrder();
    // Passes the order to a staff member (to "in/" for oneself, else "xfer/").
    Q_INVOKABLE bool xferOrderTo(QString user);
    // With Import the argument is "ID;path"; UnKnown searches the folders.
    Q_INVOKABLE bool loadOrder(QString orderID, VeskOrder::OrderState ostate,
                               bool moveToInProgress);
    bool loadOrderFromFile(const QString& path);
    Q_INVOKABLE bool deleteOrder(QString orderID, VeskOrder::OrderState ostate);
    static bool moveOrderTo(const QString& orderID, VeskOrder::OrderState from,
                            VeskOrder::OrderState to);
    static bool posted(const QString& orderID);
    // The file of an order ID in the folder of a state.
    static QString orderPath(const QString& orderID, VeskOrder::OrderState state);

    // ---- Customer screen, signature and a second instance (veskorder_customer.cpp) ----
    // Splits a pasted customer block into the customer fields; an empty block changes nothing.
    Q_INVOKABLE void processAddress(QString s);
    // Stores the PNG file at `path` as a data URL in `signature`.
    Q_INVOKABLE void imageToSignature(QString path);

    // ---- Core: import ----
    // An order file from outside (a path or a file URL) into the store, asking through
    // openOrderExist when its ID is already on the device.
    Q_INVOKABLE void incomingOrderFile(QString path);
    // The import dialog's "Replace the existing order": loads the import at `path`, then
    // removes the existing order of `ostate` (keeping its backup) and stores the import.
    Q_INVOKABLE bool replaceOrder(QString orderID, QString path, int ostate);

    // ---- Logs ----
    Q_INVOKABLE void openLogs();

    // ---- Output: review, documents, printing (output/) ----
    // The full HTML document of the order as it stands; reads only. The argument is not used.
    Q_INVOKABLE QString documentHTML(int docType);
    // The one-off delivery address of `properties` as paragraph lines.
    Q_INVOKABLE QStringList dropAddress();
    // Writes `html` as the only file of the print folder, Order_<id>.html for type 0, else
    // Worksheet_<id>.html, and returns its file URL; "" for a refused ID or a failed write.
    Q_INVOKABLE QString printHtml(const QString& orderID, int type, const QString& html);
    // Saves the open order, loads the given one where it lies, writes its full document as
    // Order_, Quote_ (type 0, by its confirmation) or Worksheet_, opens it and clears the order.
    // False, with nothing written or opened, when the save or the load fails.
    Q_INVOKABLE bool printOrder(QString orderID, VeskOrder::OrderState state, int type);

    // ---- Suppliers: account codes of an outside ordering system (admin/) ----
    // Read from txaccounts.csv only when both it and edi.cfg are in the configuration folder;
    // column 0 holds the code, column 1 the account.
    Q_INVOKABLE QStringList txAccounts() const;
    QString txAccCodeFromAcc(const QString& account) const;
    QString txAccFromAccCode(const QString& code) const;

    // ---- Pricing: catalogue, options, validation (pricing/) ----
    Q_INVOKABLE void populateModels();
    QStringList populateModel(const QString& name);
    // Measure types of a product: its own from prod.ini, and/or the standard ones.
    void loadMeasureTypes(const QString& product);
    Q_INVOKABLE void productSelected(int index);
    Q_INVOKABLE void supplierSelected(int index);
    Q_INVOKABLE void rangeSelected(int index);
    Q_INVOKABLE void colourSelected(int index);
    Q_INVOKABLE void addProductDbItem(QString itemName, QString itemType);
    void loadSuppliers(QString product);
    void loadRanges(QString supplier);
    void loadColours(QString range);
    void loadPriceBands(QString product);
    static void initCBList(QStringList& list);
    static QString topCBItem(ComboBoxModel& model);

    void loadOptions();
    Q_INVOKABLE void optionSelected(QString optionGroup, QString optionName, int index);
    Q_INVOKABLE void optionPriceEdited(QString optionGroup);
    // The trade rule on a price map (tradePrice, tradeDisc, markup, applyVat, vatRate): the
    // price less the trade discount, plus the markup, plus tax only where the map applies it.
    // Gives "discounted", "marked" and "retail"; the trade calculator shows these figures.
    Q_INVOKABLE QVariantMap tradeSteps(const QVariantMap& calcMap) const;
    // The product-line and astragal rules of Utils, for the screens.
    Q_INVOKABLE bool isSecondLine(const QString& product) const;
    Q_INVOKABLE bool takesAstragal(const QString& panelConfig) const;
    static double tradeRetail(double price, const QVariantMap& calcMap,
                              double* discounted = nullptr, double* marked = nullptr);
    Q_INVOKABLE void addOption(QString optionGroup, QString optionDesc, bool isMulti);
    Q_INVOKABLE QStringList optionControls(int index);
    Q_INVOKABLE QString optionSelectedControl(int index);
    Q_INVOKABLE QString supplierNotes();

    Q_INVOKABLE void processOrderItem(bool force);
    Q_INVOKABLE void processOrderItem() { processOrderItem(false); }

    // Panels of the current item into the panel list (pricing/panelinfo.h).
    void calcPanelWidths(const QString& config);
    // A typed price or expression; empty text returns the item to its table price.
    Q_INVOKABLE void manualBlindPrice(QString manPrice);
    Q_INVOKABLE void fixPrices();

    // A price as shown: two decimals, or empty text below 0.001.
    static QString priceText(double price);

private:
    friend struct PricingTestAccess;
    double _calcExtrasCost(const QString& optionGroup, const QString& optionName);
    QString _priceBand() const;
    void _processRangeProperties();
    void _calcBindCost();
    double _priceFromCsv(const QString& path, int width, int drop, QMap<QString, QVariant>& calcMap,
                         double* rate, QString* group);
    bool getPriceCalValues(const QString& path, QMap<QString, QVariant>& calcMap, QString* group);
    double _applyMarkup(double price, const QString& path, QMap<QString, QVariant>& calcMap,
                        QString* group);
    // A catalogue table (".csv" added when missing) read afresh; while recalcPrices runs, the
    // copy read for an earlier item, as long as its file is unchanged and it read without fault.
    std::shared_ptr<const csvParser> _catalogueTable(const QString& name);
    // The same for a catalogue ini file; null when it does not exist.
    std::shared_ptr<const QSettings> _catalogueSettings(const QString& path);

public:
    // ---- End of pricing ----

    // ---- Totals, option prices, item checks and review lines (pricing/, output/) ----
    // Totals every item after refreshing its margins from its review lines; excluded items
    // add nothing. Returns the parts price.
    Q_INVOKABLE double sumPartsPrice();
    Q_INVOKABLE double calcBalance();
    // Validates, prices and autosaves every item, then restores the current item silently.
    Q_INVOKABLE void recalcPrices();
    Q_INVOKABLE bool hasWarnings();
    // The value with two decimals, or the text unchanged when it is no expression.
    Q_INVOKABLE QString evalStr(QString expr);
    // The priced lines of the item at a row of the item list (never a proxy row); writes the
    // item's and its groups' margins.
    Q_INVOKABLE QStringList reviewData(int row);

private:
    friend struct TotalsTestAccess;
    double _calcExtrasPair(QString pricing, const QString& cost, QString* group);
    double rearCoversCost(double perimeterPrice, double rate);
    void calcBlindOptionCosts();
    void checkOptionWarning(const QString& groupName);
    void _checkRequiredSelections();
    void _checkHandleRules();
    void _checkMainLineRules();
    void _applyBalance();
    // Writes the item's and its groups' margins; builds the lines only when asked for them.
    void _reviewItem(VeskOrderItem& item, QStringList* lines);

public:
    // ---- End of totals ----

    // ---- Property readers ----
    QString custAddress() const { return m_custAddress; }
    QString custName() const { return m_custName; }
    QString custAddr() const { return m_custAddr; }
    QString custPcode() const { return m_custPcode; }
    QString custPhone() const { return m_custPhone; }
    QString custEmail() const { return m_custEmail; }
    QString jobNotes() const { return m_jobNotes; }
    QString orderNotes() const { return m_orderNotes; }
    QString quoteNotes() const { return m_quoteNotes; }
    QString orderID() const { return m_orderID; }
    QString manOrderID() const { return m_manOrderID; }
    QString currentRoom() const { return m_currentRoom; }
    QString warning() const { return m_warning; }
    int numWarns() const { return m_numWarns; }
    QString blindprice() const { return m_blindprice; }
    QString blindpriceex() const { return m_blindpriceex; }
    double optsMargin() const { return m_optsMargin; }
    double itemsMargin() const { return m_itemsMargin; }
    double partsPrice() const { return m_partsPrice; }
    double fittingCost() const { return m_fittingCost; }
    double deposit() const { return m_deposit; }
    QString paytype() const { return m_paytype; }
    double discount() const { return m_discount; }
    double balance() const { return m_balance; }
    QString signature() const { return m_signature; }
    QDateTime date() const { return m_date; }
    QDateTime sentDate() const { return m_sentDate; }
    QDateTime appointment() const { return m_appointment; }
    int apmins() const { return m_apmins; }
    QString apType() const { return m_apType; }
    bool confirmed() const { return m_confirmed; }
    int orderState() const { return m_orderState; }
    bool changed() const { return m_changed; }
    int mailCheckResult() const { return m_mailCheckResult; }
    bool perItemPrice() const { return m_perItemPrice; }
    bool exVat() const { return m_exVat; }
    bool sendEmailToCustomer() const { return m_sendEmailToCustomer; }
    bool agreeChk() const { return m_agreeChk; }
    QVariantMap properties() const { return m_properties; }

    // ---- Assigners of the read-only properties (same rule as the setters) ----
    bool assign_orderID(const QString& orderID);
    bool assign_warning(const QString& warning);
    bool assign_numWarns(int numWarns);
    bool assign_blindprice(const QString& blindprice);
    bool assign_blindpriceex(const QString& blindpriceex);
    bool assign_optsMargin(double optsMargin);
    bool assign_itemsMargin(double itemsMargin);
    bool assign_partsPrice(double partsPrice);

    // ---- Unexposed order fields, stored in the order file ----
    QString xto; // uid of the user the order is passed to
    QString xfrom; // uid of the user who passed or sent it
    QString otid; // the ID the order had before it was renamed on opening
    QString supplierRcpt; // the supplier's receipt of a sent order
    // How far the sending of this order got, so a retry repeats nothing that already went.
    QString supplierUpload; // the name the supplier's copy is uploaded under
    bool uploaded = false; // the upload under that name succeeded
    int mailed = 0; // 1: the supplier mail was accepted, 2: the confirmation too
    void clearSendingState(bool keepUploadName);
    // Takes the sending state out of an order file that came from outside.
    static bool dropSendingState(const QString& path);

public slots:
    // Messages of a second running instance of the program.
    void showWindow();
    // A message names an order file to import, up to its first zero byte.
    void receivedMessage(int instanceId, QByteArray message);
    bool set_custAddress(const QString& custAddress);
    bool set_custName(const QString& custName);
    bool set_custAddr(const QString& custAddr);
    bool set_custPcode(const QString& custPcode);
    bool set_custPhone(const QString& custPhone);
    bool set_custEmail(const QString& custEmail);
    bool set_jobNotes(const QString& jobNotes);
    bool set_orderNotes(const QString& orderNotes);
    bool set_quoteNotes(const QString& quoteNotes);
    bool set_manOrderID(const QString& manOrderID);
    bool set_currentRoom(const QString& currentRoom);
    bool set_fittingCost(double fittingCost);
    bool set_deposit(double deposit);
    bool set_paytype(const QString& paytype);
    bool set_discount(double discount);
    bool set_balance(double balance);
    bool set_signature(const QString& signature);
    bool set_date(const QDateTime& date);
    bool set_sentDate(const QDateTime& sentDate);
    bool set_appointment(const QDateTime& appointment);
    bool set_apmins(int apmins);
    bool set_apType(const QString& apType);
    bool set_confirmed(bool confirmed);
    bool set_orderState(int orderState);
    bool set_changed(bool changed);
    bool set_mailCheckResult(int mailCheckResult);
    bool set_perItemPrice(bool perItemPrice);
    bool set_exVat(bool exVat);
    bool set_sendEmailToCustomer(bool sendEmailToCustomer);
    bool set_agreeChk(bool agreeChk);
    bool set_properties(const QVariantMap& properties);

signals:
    void custAddressChanged(const QString& custAddress);
    void custNameChanged(const QString& custName);
    void custAddrChanged(const QString& custAddr);
    void custPcodeChanged(const QString& custPcode);
    void custPhoneChanged(const QString& custPhone);
    void custEmailChanged(const QString& custEmail);
    void jobNotesChanged(const QString& jobNotes);
    void orderNotesChanged(const QString& orderNotes);
    void quoteNotesChanged(const QString& quoteNotes);
    void orderIDChanged(const QString& orderID);
    void manOrderIDChanged(const QString& manOrderID);
    void currentRoomChanged(const QString& currentRoom);
    void warningChanged(const QString& warning);
    void numWarnsChanged(int numWarns);
    void blindpriceChanged(const QString& blindprice);
    void blindpriceexChanged(const QString& blindpriceex);
    void optsMarginChanged(double optsMargin);
    void itemsMarginChanged(double itemsMargin);
    void partsPriceChanged(double partsPrice);
    void fittingCostChanged(double fittingCost);
    void depositChanged(double deposit);
    void paytypeChanged(const QString& paytype);
    void discountChanged(double discount);
    void balanceChanged(double balance);
    void signatureChanged(const QString& signature);
    void dateChanged(const QDateTime& date);
    void sentDateChanged(const QDateTime& sentDate);
    void appointmentChanged(const QDateTime& appointment);
    void apminsChanged(int apmins);
    void apTypeChanged(const QString& apType);
    void confirmedChanged(bool confirmed);
    void orderStateChanged(int orderState);
    void changedChanged(bool changed);
    void mailCheckResultChanged(int mailCheckResult);
    void perItemPriceChanged(bool perItemPrice);
    void exVatChanged(bool exVat);
    void sendEmailToCustomerChanged(bool sendEmailToCustomer);
    void agreeChkChanged(bool agreeChk);
    void propertiesChanged(const QVariantMap& properties);

    void closeOrder();
    void openOrder(QString orderID);
    void openOrderExist(QString orderID, QString existingID, int state, QString text);

protected:
    // Copies an import file into the root under its ID, readable by all, writable by the owner.
    bool _storeImportFile(const QString& path, const QString& orderID);
    // An order file's document, null (with a critical line) when it is refused or no order.
    static QJsonDocument _readOrderFile(const QString& path);
    bool _loadOrderDocument(const QJsonDocument& doc, const QString& path);
    // Gives every target but the source the source's choices, processing each in turn.
    void _copyToEach(VeskOrderItem* source, const QList<VeskOrderItem*>& targets);

    // ---- Shared with the pricing and output members ----
    csvParser* m_rangeParser = nullptr; // range table of the current product and supplier
    double m_turnAllowance = 0; // millimetres taken off the fabric width

    QQmlObjectListModel<VeskOrderItem>* m_orderItemsModel = nullptr;
    QQmlObjectListModel<VeskOrderItem>* m_roomItemsModel = nullptr;
    OrderSortFilterProxyModel* m_proxyModel = nullptr;
    QQmlVariantListModel* m_roomsModel = nullptr;
    ComboBoxModel* m_roomNamesCBModel = nullptr;
    ComboBoxModel* m_controlsCBModel = nullptr;
    ComboBoxModel* m_fixtypeCBModel = nullptr;
    ComboBoxModel* m_measureTypeCBModel = nullptr;
    ComboBoxModel* m_productCBModel = nullptr;
    ComboBoxModel* m_supplierCBModel = nullptr;
    ComboBoxModel* m_rangeCBModel = nullptr;
    ComboBoxModel* m_colourCBModel = nullptr;
    ComboBoxModel* m_bandCBModel = nullptr;

    VeskOrderItem* _currentOrderItem = nullptr;

private:
    QString m_custAddress;
    QString m_custName;
    QString m_custAddr;
    QString m_custPcode;
    QString m_custPhone;
    QString m_custEmail;
    QString m_jobNotes;
    QString m_orderNotes;
    QString m_quoteNotes;
    QString m_orderID;
    QString m_manOrderID;
    QString m_currentRoom;
    QString m_warning;
    int m_numWarns = 0;
    QString m_blindprice;
    QString m_blindpriceex;
    double m_optsMargin = 0;
    double m_itemsMargin = 0;
    double m_partsPrice = 0;
    double m_fittingCost = 0;
    double m_deposit = 0;
    QString m_paytype;
    double m_discount = 0;
    double m_balance = 0;
    QString m_signature;
    QDateTime m_date;
    QDateTime m_sentDate;
    QDateTime m_appointment;
    int m_apmins = 0;
    QString m_apType;
    bool m_confirmed = false;
    int m_orderState = UnKnown;
    bool m_changed = false;
    // Set while recalcPrices prices every item: the totals and the save then happen once.
    bool m_repricing = false;
    struct KeptTable
    {
        std::shared_ptr<const csvParser> table;
        std::shared_ptr<const QSettings> settings;
        qint64 size = -1;
        QDateTime modified;
    };
    QHash<QString, KeptTable> m_repricingTables; // by path, while m_repricing holds
    // What `slot` of `path` keeps while the file's size and modification time hold, else
    // `read()`, kept when `usable` finds it so.
    template <class T, class Read, class Usable>
    std::shared_ptr<const T> _kept(const QString& path, const QFileInfo& info,
                                   std::shared_ptr<const T> KeptTable::*slot, Read read,
                                   Usable usable);
    int m_mailCheckResult = 0;
    bool m_perItemPrice = false;
    bool m_exVat = false;
    bool m_sendEmailToCustomer = false;
    bool m_agreeChk = false;
    QVariantMap m_properties;
};

extern VeskOrder* _currOrder;
