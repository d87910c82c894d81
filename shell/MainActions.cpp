// The commands of the main window: menus, tool bars and the window menu.
#include "MainWindow.h"

#include "MainIcons.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace shell {

namespace {

const QString Separator = QStringLiteral("-");
const QString RecentItems = QStringLiteral("@recent");

// The text of a menu item that shows a path: "&" in the path is not an access key.
QString menuText(const QString &text)
{
    return QString(text).replace(u'&', QStringLiteral("&&"));
}

} // namespace

QAction *TFrmMain::addCommand(const char *name, const QString &caption, Handler handler,
    const QKeySequence &key, bool documentCommand)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    if (handler) {
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        if (documentCommand)
            m_documentActions.append(action);
    } else {
        // Its work comes with a later part of the program.
        action->setEnabled(false);
    }
    m_actions.insert(QLatin1String(name), action);
    return action;
}

QAction *TFrmMain::addToolButton(const char *name, const QString &text, const QString &hint,
    const QIcon &icon, Handler handler, bool documentCommand)
{
    QAction *action = addCommand(name, text, handler, {}, documentCommand);
    action->setIcon(icon);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

void TFrmMain::createActions()
{
    const auto key = [](const char *text) { return QKeySequence(QLatin1String(text)); };
    addCommand("MenNew", QStringLiteral("新建(&N)"), &TFrmMain::MenNewClick, key("Ctrl+N"));
    addCommand("MenOpen", QStringLiteral("打开(&O)"), &TFrmMain::MenOpenClick, key("Ctrl+O"));
    addCommand("MenImport", QStringLiteral("导入(&I)..."), &TFrmMain::MenImportClick);
    addCommand("MenClose", QStringLiteral("关闭(&C)"), &TFrmMain::MenCloseClick, {}, true);
    addCommand("MenSave", QStringLiteral("保存(&S)"), &TFrmMain::MenSaveClick, key("Ctrl+S"), true);
    addCommand("MenSaveAs", QStringLiteral("另存为(&A)..."), &TFrmMain::MenSaveAsClick, {}, true);
    addCommand(
        "MenExcelOut", QStringLiteral("导出Excel(&E)"), &TFrmMain::MenExcelOutClick, {}, true);
    addCommand("MenBvbsOut", QStringLiteral("钢筋加工数据(BVBS)(&B)..."), &TFrmMain::MenBvbsOutClick,
        {}, true);
    addCommand("MenPageSet", QStringLiteral("页面设置(&U)"), &TFrmMain::MenPageSetClick, {}, true);
    addCommand("MenPreview", QStringLiteral("打印预览(&V)"), &TFrmMain::MenPreviewClick, {}, true);
    addCommand(
        "MenPrint", QStringLiteral("打印(&P)"), &TFrmMain::MenPrintClick, key("Ctrl+P"), true);
    addCommand("MenExit", QStringLiteral("退出(&X)"), &TFrmMain::MenExitClick, key("Ctrl+X"));
    createEditCommands();
    createOtherCommands();
    createSymbolCommands();
}

void TFrmMain::createEditCommands()
{
    const auto key = [](const char *text) { return QKeySequence(QLatin1String(text)); };
    addCommand("MenCut", QStringLiteral("剪切(&X)"), &TFrmMain::MenCutClick, {}, true);
    // Ctrl+X stays 退出; cutting is on the tool bar and the sheet's menu.
    addCommand("MenCopy", QStringLiteral("复制(&C)"), &TFrmMain::MenCopyClick, key("Ctrl+C"), true)
        ->setShortcuts({key("Ctrl+C"), key("Ctrl+Insert")});
    addCommand(
        "MenPause", QStringLiteral("粘贴(&P)"), &TFrmMain::MenPauseClick, key("Ctrl+V"), true)
        ->setShortcuts({key("Ctrl+V"), key("Shift+Insert")});
    addCommand(
        "MenNewRow", QStringLiteral("添加行(&N)"), &TFrmMain::MenNewRowClick, key("Ctrl+J"), true);
    addCommand("MenInsertRow", QStringLiteral("插入行(&I)"), &TFrmMain::MenInsertRowClick,
        key("Ctrl+I"), true);
    addCommand(
        "MenDelRow", QStringLiteral("删除行(&D)"), &TFrmMain::MenDelRowClick, key("Ctrl+D"), true);
    addCommand("MenCopyAndPauseRow", QStringLiteral("复制并粘贴行(&A)"),
        &TFrmMain::MenCopyAndPauseRowClick, key("F5"), true);
    addCommand("MenEditCell", QStringLiteral("编辑单元格(&E)"), &TFrmMain::MenEditCellClick,
        key("F2"), true);
    addCommand("MenClear", QStringLiteral("清除(&Y)"), &TFrmMain::MenClearClick, key("Del"), true);
    addCommand(
        "MenRefurbish", QStringLiteral("刷新(&R)"), &TFrmMain::MenRefurbishClick, key("F9"), true);
    addCommand("MenFind", QStringLiteral("查找(&F)"), &TFrmMain::MenFindClick, key("Ctrl+F"), true);
    addCommand("MenSign", QStringLiteral("符号(&S)"), &TFrmMain::MenSignClick, {}, true);
    addCommand("MenVarList", QStringLiteral("变量列表(&V)"), &TFrmMain::MenVarListClick, {}, true);
    addCommand(
        "MenProperties", QStringLiteral("工程属性(&Z)"), &TFrmMain::MenPropertiesClick, {}, true);
}

void TFrmMain::createOtherCommands()
{
    addCommand("MenGjGcl", QStringLiteral("钢筋图库(&G)"), &TFrmMain::MenGjGclClick, {}, true);
    addCommand("MenZjf", QStringLiteral("钢筋汇总(&S)"), &TFrmMain::MenZjfClick, {}, true);
    addCommand("MenPlan", QStringLiteral("断料优化(&O)..."), &TFrmMain::MenPlanClick, {}, true);
    addCommand("MenGjCard", QStringLiteral("加工料牌(&P)"), &TFrmMain::MenGjCardClick, {}, true);
    addCommand("MenTheory", QStringLiteral("理论重量(&V)"), &TFrmMain::MenTheoryClick);
    addCommand("PMenInsSign", QStringLiteral("安装钢筋符号(&I)"), &TFrmMain::PMenInsSignClick);

    addCommand("MenSetCol", QStringLiteral("系统列布局(&C)"), &TFrmMain::MenSetColClick);
    addCommand("MenOption", QStringLiteral("选项(&O)"), &TFrmMain::MenOptionClick);
    addCommand("MenSpec", QStringLiteral("钢筋规格(&S)"), &TFrmMain::MenSpecClick);

    addCommand(
        "MenHorizontal", QStringLiteral("水平平铺(&W)"), &TFrmMain::MenHorizontalClick, {}, true);
    addCommand(
        "MenVertical", QStringLiteral("垂直平铺(&X)"), &TFrmMain::MenVerticalClick, {}, true);
    addCommand("MenCascade", QStringLiteral("窗口层叠(&Y)"), &TFrmMain::MenCascadeClick, {}, true);
    addCommand("MenArrange", QStringLiteral("重排窗口(&Z)"), &TFrmMain::MenArrangeClick, {}, true);

    addCommand("MenHelp", QStringLiteral("帮助(&H)"), &TFrmMain::MenHelpClick,
        QKeySequence(QKeySequence::HelpContents));
    addCommand("MenWeb", QStringLiteral("软件主页(&W)"), &TFrmMain::MenWebClick)
        ->setEnabled(m_webLinks.homePage.isValid());
    addCommand("QQContent", QStringLiteral("QQ咨询(&Q)"), &TFrmMain::QQContentClick)
        ->setEnabled(m_webLinks.consultation.isValid());
    addCommand("MenAbout", QStringLiteral("关于(&A)"), &TFrmMain::MenAboutClick);
}

// The hidden 符号 menu: its keys work without the menu being shown. F5 belongs to
// "复制并粘贴行(&A)", so "()" carries no key of its own. An empty `right` inserts `left`;
// otherwise the editor's selection is wrapped.
void TFrmMain::createSymbolCommands()
{
    const auto key = [](const char *text) { return QKeySequence(QLatin1String(text)); };
    const struct
    {
        const char *name;
        const char16_t *caption;
        const char *key;
        const char16_t *left;
        const char16_t *right;
    } symbols[] = {{"MenXkhL", u"(", "F3", u"(", u""}, {"MenXkhR", u")", "F4", u")", u""},
        {"MenXkh", u"()", "", u"()", u""}, {"MenXkhS", u"(-)", "F6", u"(", u")"},
        {"MenZkh", u"[]", "F7", u"[]", u""}, {"MenZkhS", u"[-]", "F8", u"[", u"]"},
        {"MenPlus", u"+", "", u"+", u""}, {"MenSubj", u"―", "", u"-", u""},
        {"MenMul", u"*", "", u"*", u""}, {"MenDiv", u"/", "", u"/", u""}};
    for (const auto &s : symbols) {
        QAction *action = addCommand(s.name, QString::fromUtf16(s.caption), nullptr, key(s.key));
        const QString left = QString::fromUtf16(s.left);
        const QString right = QString::fromUtf16(s.right);
        connect(action, &QAction::triggered, this, [this, left, right] {
            if (right.isEmpty())
                insertSymbol(left);
            else
                wrapSelection(left, right);
        });
        action->setEnabled(true);
        m_documentActions.append(action);
        addAction(action);
    }
}

void TFrmMain::fillMenu(QMenu *menu, const QStringList &names)
{
    for (const QString &name : names) {
        if (name == Separator)
            menu->addSeparator();
        else if (name == RecentItems)
            continue; // rebuildRecentMenu() puts them before the next separator
        else
            menu->addAction(m_actions.value(name));
    }
}

void TFrmMain::createMenus()
{
    m_fileMenu = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    fillMenu(m_fileMenu,
        {"MenNew", "MenOpen", "MenImport", "MenClose", Separator, "MenSave", "MenSaveAs", Separator});
    QMenu *exports = m_fileMenu->addMenu(QStringLiteral("导出(&T)"));
    exports->setObjectName(QStringLiteral("MenExport"));
    fillMenu(exports, {"MenExcelOut", "MenBvbsOut"});
    fillMenu(m_fileMenu,
        {Separator, "MenPageSet", "MenPreview", "MenPrint", Separator, RecentItems});
    m_recentEnd = m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_actions.value(QStringLiteral("MenExit")));

    fillMenu(menuBar()->addMenu(QStringLiteral("编辑(&E)")),
        {"MenCut", "MenCopy", "MenPause", "MenNewRow", "MenInsertRow", "MenDelRow",
            "MenCopyAndPauseRow", "MenEditCell", "MenClear", "MenRefurbish", "MenFind", "MenSign",
            "MenVarList", "MenProperties"});
    fillMenu(menuBar()->addMenu(QStringLiteral("钢筋(&G)")),
        {"MenGjGcl", "MenZjf", "MenPlan", "MenGjCard", "MenTheory", "PMenInsSign"});
    fillMenu(menuBar()->addMenu(QStringLiteral("数据(&D)")), {"MenSetCol", "MenSpec", "MenOption"});
    m_windowMenu = menuBar()->addMenu(QStringLiteral("窗口(&W)"));
    fillMenu(m_windowMenu, {"MenHorizontal", "MenVertical", "MenCascade", "MenArrange"});
    connect(m_windowMenu, &QMenu::aboutToShow, this, &TFrmMain::rebuildWindowMenu);
    fillMenu(menuBar()->addMenu(QStringLiteral("帮助(&H)")),
        {"MenHelp", "MenWeb", "QQContent", "MenAbout"});

    // Never shown: only its keys are in use.
    auto *symbols = new QMenu(QStringLiteral("符号(&S)"), this);
    fillMenu(symbols,
        {"MenXkhL", "MenXkhR", "MenXkh", "MenXkhS", "MenZkh", "MenZkhS", "MenPlus", "MenSubj",
            "MenMul", "MenDiv"});
}

void TFrmMain::createToolBars()
{
    TBarOrd = addToolBar(QStringLiteral("常用"));
    TBarOrd->setObjectName(QStringLiteral("TBarOrd"));
    TBarOrd->setIconSize(QSize(20, 20));
    const struct
    {
        const char *name;
        const char16_t *hint;
        Handler handler;
        bool document;
    } buttons[] = {{"TBBtnNew", u"新建(Ctrl+N)", &TFrmMain::MenNewClick, false},
        {"TBBtnOpen", u"打开(Ctrl+O)", &TFrmMain::MenOpenClick, false},
        {"TBBtnSave", u"保存(Ctrl+S)", &TFrmMain::MenSaveClick, true},
        {"-", nullptr, nullptr, false},
        {"TBBtnPreview", u"打印预览", &TFrmMain::MenPreviewClick, true},
        {"TBbtnPrint", u"打印(Ctrl+P)", &TFrmMain::MenPrintClick, true},
        {"-", nullptr, nullptr, false},
        {"TbtnUndo", u"撤消(Ctrl+Z)", &TFrmMain::TbtnUndoClick, true},
        {"TbtnRedo", u"重做(Ctrl+Y)", &TFrmMain::TbtnRedoClick, true},
        {"-", nullptr, nullptr, false}, {"TBbtnCut", u"剪切", &TFrmMain::MenCutClick, true},
        {"TBbtnCopy", u"复制(Ctrl+C)", &TFrmMain::MenCopyClick, true},
        {"TBbtnPause", u"粘贴(Ctrl+V)", &TFrmMain::MenPauseClick, true},
        {"-", nullptr, nullptr, false},
        {"TBbtnPro", u"工程属性", &TFrmMain::MenPropertiesClick, true},
        {"TBbtnGjGcl", u"构件算量", &TFrmMain::MenGjGclClick, true}, {"-", nullptr, nullptr, false},
        {"TBbarRefurbish", u"刷新重算(F9)", &TFrmMain::MenRefurbishClick, true},
        {"-", nullptr, nullptr, false},
        {"TBtnInsRow", u"插入行", &TFrmMain::MenInsertRowClick, true},
        {"TbtnAddrow", u"添加行", &TFrmMain::MenNewRowClick, true},
        {"TbtnDelrow", u"删除行", &TFrmMain::MenDelRowClick, true}, {"-", nullptr, nullptr, false},
        {"TBbtnExit", u"退出(Ctrl+X)", &TFrmMain::MenExitClick, false}};
    for (const auto &b : buttons) {
        if (!b.hint) {
            TBarOrd->addSeparator();
            continue;
        }
        const QString hint = QString::fromUtf16(b.hint);
        const QString name = QLatin1String(b.name);
        TBarOrd->addAction(
            addToolButton(b.name, hint, hint, toolIcon(name, style()), b.handler, b.document));
    }
    // Undo and redo have no menu items: their keys live on the tool buttons.
    m_actions.value(QStringLiteral("TbtnUndo"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    m_actions.value(QStringLiteral("TbtnRedo"))
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Y")));

    TBarSign = addToolBar(QStringLiteral("符号栏"));
    TBarSign->setObjectName(QStringLiteral("TBarSign"));
    TBarSign->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The keys in the hints are those of the 符号 menu's commands that insert the same text:
    // "()" has none, "[]" is F7 (F5 repeats rows, F6 wraps in parentheses).
    const struct
    {
        const char *name;
        const char16_t *text;
        const char16_t *hint;
        const char16_t *inserts;
    } signs[] = {{"TBbtnXkh", u"()", u"小括号", u"()"}, {"TBbtnXkhL", u"(", u"左括号(F3)", u"("},
        {"TBbtnXkhR", u")", u"右括号(F4)", u")"}, {"TBbtnZkh", u"[]", u"中括号(F7)", u"[]"},
        {"-", nullptr, nullptr, nullptr}, {"TBbtnPlus", u"+", u"加号", u"+"},
        {"TBbtnSubj", u"减", u"减号", u"-"}, {"TBbtnRide", u"*", u"乘号", u"*"},
        {"TBbtnDiv", u"/", u"除号", u"/"}};
    for (const auto &s : signs) {
        if (!s.text) {
            TBarSign->addSeparator();
            continue;
        }
        QAction *action = addToolButton(
            s.name, QString::fromUtf16(s.text), QString::fromUtf16(s.hint), {}, nullptr, true);
        const QString text = QString::fromUtf16(s.inserts);
        connect(action, &QAction::triggered, this, [this, text] { insertSymbol(text); });
        action->setEnabled(true);
        m_documentActions.append(action);
        TBarSign->addAction(action);
    }
}

void TFrmMain::rebuildRecentMenu()
{
    qDeleteAll(m_recentActions);
    m_recentActions.clear();
    for (int i = 0; i < m_recent.count(); ++i) {
        // The number in front of the path is the item's access key.
        auto *action = new QAction(u'&' + menuText(m_recent.caption(i)), this);
        action->setData(m_recent.path(i));
        const QString path = m_recent.path(i);
        connect(action, &QAction::triggered, this, [this, path] { openRecent(path); });
        m_fileMenu->insertAction(m_recentEnd, action);
        m_recentActions.append(action);
    }
}

void TFrmMain::rebuildWindowMenu()
{
    qDeleteAll(m_windowListActions);
    m_windowListActions.clear();
    const QList<document::TFrmChild *> children = documents();
    if (children.isEmpty())
        return;
    m_windowListActions.append(m_windowMenu->addSeparator());
    const document::TFrmChild *active = activeChild();
    for (int i = 0; i < children.size(); ++i) {
        document::TFrmChild *child = children[i];
        const QString number
            = i < 9 ? QStringLiteral("&%1 ").arg(i + 1) : QStringLiteral("%1 ").arg(i + 1);
        const QString mark = child->document().isModified() ? QStringLiteral("*") : QString();
        QAction *action = m_windowMenu->addAction(number + menuText(child->caption()) + mark);
        action->setCheckable(true);
        action->setChecked(child == active);
        const QPointer<QWidget> window = child->parentWidget();
        connect(action, &QAction::triggered, this, [this, window] {
            if (auto *sub = qobject_cast<QMdiSubWindow *>(window.data()))
                m_mdi->setActiveSubWindow(sub);
        });
        m_windowListActions.append(action);
    }
}

} // namespace shell
