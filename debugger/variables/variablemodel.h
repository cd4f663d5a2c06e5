#pragma once

#include "common/utils/language.h"
#include "debugger/values/variable.h"
#include "debugger/variables/variableitemdata.h"
#include "debugger/variables/variablepersistentitemdata.h"
#include "debugger/variables/viewmode.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <map>
#include <vector>

class QDomElement;
class QXmlStreamWriter;
class VariableActor;
class VariableDragData;
class VariableItem;
class VariablesResponse;

// The two-column (name, value) tree of a variable pane, over the variables
// of the back end's last answers. Rows are Variable records: the children of
// a variable are the nested variables of its first aggregate value (its
// holder). Per-row settings of the user (overrides, view mode, vector
// length) are kept under the row's key, the "/"-joined path of names from
// the top-level row (with tags in keys, preceded by the top-level tag and
// "_"), and so survive every refresh. The model never talks to the back
// end: it asks its VariableActor and takes the answers through populate,
// populateFromTags, takeValue, addStatistics and setType.
//
// A refresh runs as one cycle: modelAboutToBeRefreshed, population, the
// member fetches the population starts, modelAboutToFinishRefresh (at the
// actor's endModelRefresh and whenever the last fetch ends), and
// modelRefreshed once no fetch is pending; statistics for the sparklines
// are asked for 1000 ms after that. A new refresh replaces the running
// cycle: an end still due for the old one does not end it. GUI thread only.
class VariableModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum EvaluateAndExpireChildrenAction { EvaluateAndExpire = 0, ExpireOnly = 1 };

    // How the delegate draws a value cell (Qt::UserRole + 1 of column 1).
    struct FontWeightAndStyle
    {
        bool bold = false;
        bool italic = false;
    };

    // The value tags of the logbook's variants, joined by ",".
    static const QString ValueTagHasRange; // "EQUAL"
    static const QString ValueTagChanged; // "CHANGED"

    explicit VariableModel(QObject *parent = nullptr);
    ~VariableModel() override;

    // The Qt model.
    QModelIndex index(int row, int column,
                      const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    Qt::DropActions supportedDropActions() const override;
    void fetchMore(const QModelIndex &index) override;
    bool canFetchMore(const QModelIndex &index) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Population. populate takes the (reference-counted) response over: the
    // holder value keeps a reference. populateFromTags and takeValue leave
    // theirs with the caller, emptied of the values they took; so does
    // addStatistics, which only reads.
    void populate(VariablesResponse *response, const QModelIndex &parent = QModelIndex());
    void populateFromTags(VariablesResponse *response, const QModelIndex &parent = QModelIndex());
    void takeValue(const QModelIndex &index, Variable *source);

    void setActor(VariableActor *actor) { m_actor = actor; }
    VariableActor *actor() const { return m_actor; }

    // Rows, keys and lookups.
    VariableItem variableItem(const QModelIndex &index) const;
    QString keyForIndex(const QModelIndex &index) const;
    QModelIndex indexForKey(const QString &key, const QModelIndex &parent = QModelIndex()) const;
    QModelIndex findVariableByTag(int tag, const QModelIndex &parent = QModelIndex()) const;
    bool expressionIsNested(const QModelIndex &index) const;
    int childCount(const Variable *variable) const;
    QList<int> sortChildren(const Variable *variable) const;
    int mapToSource(const Variable *parent, int row) const;
    int mapFromSource(const Variable *parent, int row) const;
    void getAllVariableChildren(QSet<Variable *> *children, Variable *variable) const;
    void removeChildrenFromChildToParentAndItemData(Variable *variable);
    void evaluateAndExpireChildren(const QModelIndex &parent,
                                   EvaluateAndExpireChildrenAction action);

    // Top-level expressions and edits.
    void addExpression(const QString &expression, const QModelIndex &parent = QModelIndex());
    void insertExpression(int row, const QString &expression,
                          const QModelIndex &parent = QModelIndex());
    void insertExpression(int row, const VariableDragData &data,
                          const QModelIndex &parent = QModelIndex());
    void deleteExpression(int row, const QModelIndex &parent = QModelIndex());
    void setExpression(const QModelIndex &index, const QString &expression);
    void valueChanged(const QModelIndex &index);
    void setType(const QModelIndex &index, const QString &type);

    // The user's settings of a row; each evaluates the row again.
    void setOverrideType(const QModelIndex &index, const QString &type);
    void setOverrideLanguage(const QModelIndex &index, LanguageTag language);
    void setOverrideTypeAndLanguage(const QModelIndex &index, const QString &type,
                                    LanguageTag language);
    void setViewMode(const QModelIndex &index, ViewMode mode);
    void setVectorElementCount(const QModelIndex &index, int count);
    void removePersistentItemDataIfPossible(const QString &key);

    // Settings.
    void setCanEditNames(bool can) { m_canEditNames = can; }
    bool canEditNames() const { return m_canEditNames; }
    void setSortMembersAlphabetically(bool sort);
    bool sortMembersAlphabetically() const { return m_sortMembersAlphabetically; }
    void setIncludeTagInKeys(bool include) { m_includeTagInKeys = include; }
    bool includeTagInKeys() const { return m_includeTagInKeys; }
    void setDefaultLanguage(LanguageTag language) { m_defaultLanguage = language; }
    LanguageTag defaultLanguage() const { return m_defaultLanguage; }
    void setShouldEscapeTopLevelItems(bool escape) { shouldEscapeTopLevelItems = escape; }
    bool shouldEscapedTopLevelItem() const { return shouldEscapeTopLevelItems; }
    void setTopLevelVariablePrefix(const QString &prefix) { m_topLevelVariablePrefix = prefix; }
    QString topLevelVariablePrefix() const { return m_topLevelVariablePrefix; }

    int nextTag() const { return m_nextTag; }
    int pendingFetches() const { return m_pendingFetches; }
    bool isRefreshing() const { return m_refreshing; }

    // Session XML of the top-level expressions: a flat run of
    //   <item name="expr" vector="4" overrideType="int" overrideLanguage="c"
    //         viewMode="hexadecimal"/>
    // (attributes in this order, each but "name" only when set) inside an
    // element of the caller's. Loading replaces the expressions and starts
    // a refresh; anything but "item" elements and these attributes is
    // passed over.
    bool loadFromXml(const QDomElement &element);
    void saveToXml(QXmlStreamWriter &writer) const;

    // For the logbook and the offline log: per top-level name the value tag
    // text, the sparkline, the shown value and, when the values differ and
    // have a range, "(range)".
    QMap<QString, QVariant> topLevelValuesAsVariants() const;
    // The same for the top-level rows first..end - 1, added to the values.
    void addTopLevelValuesAsVariants(int first, int end, QMap<QString, QVariant> &values) const;
    // The value tag text, the sparkline and the members as text; empty when
    // the key names no row.
    QVariantList offlineVariableAsVariant(const QString &key) const;

    // Statistics across processes or threads for the sparklines, matched
    // to the top-level rows by tag.
    void addStatistics(VariablesResponse *response);

    // The empty (transparent) sparkline of the rows without one, drawn once
    // and shared by them all.
    QPixmap blankSparkline() const;

    // A diagnostic listing of the tree with languages to the debug log.
    void dump(const QModelIndex &index, int depth) const;

signals:
    void nameEdited(const QModelIndex &edited);
    void valueEdited(const QModelIndex &edited);
    void modelAboutToBeRefreshed();
    void modelAboutToFinishRefresh();
    void modelRefreshed();
    void statisticsResponseReceived();

public slots:
    void clear();
    void clearNonPersistentData();
    void clearNonPersistentDataExceptRoot();
    void clearTopLevelValues();
    void refresh();
    void refreshBusy();
    void endModelRefresh();
    void endFetchMore(const QModelIndex &parent);
    void requestSparklines();
    void requestType(const QModelIndex &index);

private slots:
    void maybeReallyEndModelRefresh();

private:
    // Where a child was handed out: its parent and its source row there,
    // kept as a hint and checked before use (expressions move rows).
    struct ParentLink
    {
        Variable *parent = nullptr;
        int sourceRow = -1;
    };
    // A cached alphabetical order and its inverse.
    struct SortOrder
    {
        QList<int> order;
        QVector<int> shownRow;
    };
    // The first variable of each tag below a parent, in the order of
    // findVariableByTag (each row, then its subtree, before the next row),
    // so that an answer of many tags is matched in one walk.
    struct TagIndex
    {
        struct Entry
        {
            Variable *variable = nullptr;
            int sourceRow = -1; // among the parent's own rows; -1 below them
        };
        Variable *parent = nullptr;
        QHash<int, Entry> byTag;
        // The walk met the answer being matched among the rows.
        bool holdsAnswer = false;

        Variable *find(int tag) const
        {
            if (parent && parent->tag() == tag)
                return parent;
            return byTag.value(tag).variable;
        }
        // The tag names one of the parent's own rows, not the parent.
        bool namesRow(int tag) const
        {
            return (!parent || parent->tag() != tag) && byTag.value(tag).sourceRow >= 0;
        }
        void add(Variable *variable, int sourceRow = -1);
        void remove(Variable *variable);
    };

    void beginResetModel();
    Variable *variableOf(const QModelIndex &index) const;
    Variable *child(const Variable *parent, int sourceRow) const;
    VariablesResponse *nestedOf(const Variable *variable) const;
    // The variable's holder value, made when it has none: its first scalar
    // value (the others go) or a new empty one, with an empty nested list.
    Value *makeHolder(Variable *variable);
    int sourceRowOf(const Variable *parent, const Variable *child) const;
    QModelIndex indexOfVariable(Variable *variable, int column = 0) const;
    QString keyForVariable(const Variable *variable) const;
    bool hasSettingsBelow(const QString &key) const;
    const SortOrder &sortOrder(const Variable *variable) const;
    void startRefresh();
    // Empties the root, its rows freed on a worker (a large frame's take a
    // while): called while the model resets, or as it goes.
    void clearRoot();
    // Each row found is linked to its parent unless linkRows is false;
    // holdsAnswer tells whether the answer's list is among the rows.
    void buildTagIndex(TagIndex &tags, Variable *parent, bool linkRows = true,
                       const VariablesResponse *answer = nullptr) const;
    // pending: the walk's own stack, kept by the caller between walks.
    static void appendDescendants(std::vector<Variable *> &into, const Variable *variable,
                                  std::vector<const Variable *> &pending);
    void forgetVariable(Variable *variable);
    void forgetDescendants(Variable *variable);
    VariablePersistentItemData &persistentDataFor(const QModelIndex &index, QString *key);
    void persistentDataChanged(const QModelIndex &index, const QString &key);
    QString valueTagText(const VariableItem &item) const;
    // Settings, when given, go under the new row's key before the rows
    // are announced as inserted.
    void insertVariable(int row, const QString &name, const QString &type, LanguageTag language,
                        const QModelIndex &parent,
                        const VariablePersistentItemData *settings = nullptr);

    VariableActor *m_actor = nullptr;
    Variable m_root;
    mutable QHash<const Variable *, ParentLink> childToParent;
    std::map<QString, VariablePersistentItemData> persistentItemData;
    std::map<const Variable *, VariableItemData> m_itemData;
    mutable QHash<const Variable *, SortOrder> m_sortedChildren;
    LanguageTag m_defaultLanguage = LanguageAuto;
    QString m_topLevelVariablePrefix;
    mutable QPixmap m_blankSparkline;
    QTimer sparklineTimer;
    // The end of the running refresh, a moment after its last end call; one
    // due end however many calls came, and none left for the next refresh.
    QTimer refreshEndTimer;
    int m_nextTag = 1;
    int m_pendingFetches = 0;
    bool m_canEditNames = false;
    bool m_sortMembersAlphabetically = false;
    bool m_refreshing = false;
    bool shouldEscapeTopLevelItems = false;
    bool m_includeTagInKeys = false;
};

Q_DECLARE_METATYPE(VariableModel::FontWeightAndStyle)
