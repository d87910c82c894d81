#include "HelpWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

// The help texts live in a static library: the resource must be pulled in by name.
static void initHelpResource()
{
    Q_INIT_RESOURCE(help);
}

namespace shell {

namespace {

struct Topic
{
    const char16_t *title;
    const char *anchor; // empty: the page itself
};

struct Chapter
{
    const char16_t *title;
    const char *page;
    std::initializer_list<Topic> topics;
};

const Chapter kChapters[] = {
    {u"使用下料单", "sheet.html",
        {{u"表格的列", "columns"}, {u"自动计算的内容", "computed"}, {u"输入计算式", "typing"},
            {u"选取钢筋图样", "shapes"}, {u"从钢筋规格表选取", "spec"}, {u"回车键的走向", "enter"},
            {u"键盘", "keys"}, {u"用鼠标填充和移动", "mouse"}, {u"汇总行", "summary"},
            {u"保存", "saving"}, {u"工程属性", "properties"}, {u"单元格格式", "format"}}},
    {u"计算式的写法", "formula.html",
        {{u"数", "numbers"}, {u"运算符和括号", "operators"}, {u"正负号", "signs"},
            {u"乘方", "powers"}, {u"函数", "functions"}, {u"注释", "comments"},
            {u"直径 d 和圆周率 pi", "diameter"}, {u"变量", "variables"}, {u"求和函数", "sums"},
            {u"出错提示", "errors"}}},
    {u"打印和 PDF", "print.html",
        {{u"打印预览", "preview"}, {u"打印", "print"}, {u"报表的内容", "content"},
            {u"页面设置", "setup"}, {u"导出 Excel", "excel"}, {u"命令行打印", "cli"}}},
    {u"从电子表格导入", "import.html",
        {{u"导入的步骤", "steps"}, {u"导入对话框", "dialog"}, {u"认得的列名", "captions"},
            {u"级别的写法", "grades"}, {u"长度的单位", "unit"}, {u"哪些行导入", "rows"},
            {u"记住的选择", "memory"}}},
    {u"钢筋汇总和加工料牌", "summary.html",
        {{u"钢筋汇总", "summary"}, {u"加工料牌", "tags"}, {u"命令行", "cli"}}},
    {u"钢筋加工数据(BVBS)", "bvbs.html",
        {{u"导出", "export"}, {u"哪些行写出", "rows"}, {u"记录的内容", "values"},
            {u"命令行", "cli"}}},
    {u"断料优化", "plan.html",
        {{u"做什么", "what"}, {u"哪些行参加", "input"}, {u"设置", "settings"},
            {u"切割方案表", "table"}, {u"命令行", "cli"}}},
    {u"理论重量手册", "handbook.html",
        {{u"手册的内容", "content"}, {u"计算单价", "prices"}, {u"数据来源", "sources"}}},
    {u"命令一览", "commands.html",
        {{u"文件", "file"}, {u"编辑", "edit"}, {u"钢筋", "bars"}, {u"数据", "data"},
            {u"窗口", "window"}, {u"帮助", "help"}, {u"工具栏", "toolbars"}, {u"右键菜单", "popup"},
            {u"刷新", "refresh"}, {u"查找", "find"}, {u"符号", "sign"}, {u"变量列表", "varlist"},
            {u"安装钢筋符号", "glyphs"}, {u"系统列布局", "layout"}, {u"钢筋规格", "spec"},
            {u"选项", "options"}, {u"窗口的排列", "arrange"}, {u"添加列", "addcol"},
            {u"插入文件", "insertfile"}, {u"拖动求和", "dragsum"}, {u"设置行高", "rowheight"},
            {u"设置列标题", "colname"}}},
    {u"版本历史", "history.html", {}},
};

QUrl helpUrl(const char *page, const char *anchor = "")
{
    QUrl url(QStringLiteral("qrc:/help/") + QLatin1String(page));
    if (*anchor)
        url.setFragment(QLatin1String(anchor));
    return url;
}

QTreeWidgetItem *topicItem(const char16_t *title, const QUrl &url)
{
    auto *item = new QTreeWidgetItem(QStringList(QString::fromUtf16(title)));
    item->setData(0, Qt::UserRole, url);
    return item;
}

} // namespace

QPointer<HelpWindow> HelpWindow::s_instance;

HelpWindow::HelpWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    initHelpResource();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("帮助"));

    m_contents = new QTreeWidget;
    m_contents->setHeaderLabel(QStringLiteral("目录"));
    m_browser = new QTextBrowser;
    // Our own pages only: nothing in them may reach the desktop.
    m_browser->setOpenExternalLinks(false);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({190, 610});
    auto *close = new QPushButton(QStringLiteral("关闭(&C)"));
    close->setObjectName(QStringLiteral("BtnClose"));
    close->setToolTip(QStringLiteral("关闭帮助 (Esc, Ctrl+W)"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 6, 6);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(820, 600);
    for (const QKeySequence &key :
        {QKeySequence(Qt::Key_Escape), QKeySequence(QStringLiteral("Ctrl+W"))}) {
        auto *shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    fillContents();
    connect(m_contents, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *item) { openItem(item); });
    m_contents->setCurrentItem(m_contents->topLevelItem(0));
}

void HelpWindow::fillContents()
{
    for (const Chapter &chapter : kChapters) {
        QTreeWidgetItem *item = topicItem(chapter.title, helpUrl(chapter.page));
        for (const Topic &topic : chapter.topics)
            item->addChild(topicItem(topic.title, helpUrl(chapter.page, topic.anchor)));
        m_contents->addTopLevelItem(item);
    }
    m_contents->expandAll();
}

void HelpWindow::openItem(QTreeWidgetItem *item)
{
    if (item)
        m_browser->setSource(item->data(0, Qt::UserRole).toUrl());
}

HelpWindow *HelpWindow::showHelp(QWidget *parent)
{
    if (!s_instance)
        s_instance = new HelpWindow(parent);
    s_instance->showNormal();
    s_instance->raise();
    s_instance->activateWindow();
    return s_instance;
}

HelpWindow *HelpWindow::instance()
{
    return s_instance;
}

} // namespace shell
