/*
 * The cut-plan window. It loads the last-used stock, kerf, kept-offcut, yard and joint choices
 * into its controls, runs a plan on a worker when it opens or when asked, and shows the result
 * table and a status line. start checks and saves the controls, copies the sheet's pieces, and
 * hands planCuts and fillPlanTable to startWork. workProgress reads the shared PlanProgress, and
 * workDone takes the result and the filled table back on the GUI thread. commitPlan applies a
 * finished plan's offcut use and kept offcuts to the yard once, and plans again if the yard
 * changed in the meantime. Preview, print and export do nothing while a plan is running.
 */
#include "reports/CutPlanWindow.h"

#include "barlist/Columns.h"
#include "document/Document.h"
#include "grid/GridView.h"
#include "reports/PlanReport.h"
#include "reports/Workbook.h"
#include "settings/ConfigKeys.h"
#include "settings/IniFile.h"
#include "settings/PlanSettings.h"
#include "yard/PlanYard.h"
#include "yard/YardDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace reports {

namespace keys = settings::keys;

namespace {

// What exported files are named after, with the document's name before it.
constexpr char16_t kReportName[] = u"断料优化表";

// The joint choices in their order, as [CutPlan] Joints keeps them.
enum JointChoice { NoJoints, Couplers, LapsByGrade, LapsOf };
// Indexed by JointChoice. The "d" entry is never written, because start writes LapsOf as "Nd", and
// the reading loop matches only the first three.
constexpr const char *kJointKeys[] = {"none", "coupler", "grade", "d"};

} // namespace

TFrmPlan::TFrmPlan(
    document::Document &document, const QString &iniPath, const IconSource &icon, QWidget *parent)
    : ReportWindow(QStringLiteral("TFrmPlan"), QStringLiteral("断料优化"), icon, parent)
    , m_document(document)
    , m_iniPath(iniPath)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    connect(addButton("ToolPreview", QStringLiteral("TBBtnPreview"), QStringLiteral("打印预览")),
        &QToolButton::clicked, this, &TFrmPlan::preview);
    connect(addButton("ToolPrint", QStringLiteral("TBbtnPrint"), QStringLiteral("打印")),
        &QToolButton::clicked, this, &TFrmPlan::print);
    connect(addButton("ToolPdf", QStringLiteral("TBbtnPdf"), QStringLiteral("导出PDF")),
        &QToolButton::clicked, this, &TFrmPlan::exportPdf);
    connect(addButton("ToolExcel", QStringLiteral("ToolExcel"), QStringLiteral("导出EXCEL")),
        &QToolButton::clicked, this, &TFrmPlan::exportWorkbook);
    connect(addButton("ToolExit", QStringLiteral("TBbtnExit"), QStringLiteral("退出")),
        &QToolButton::clicked, this, &QDialog::close);

    // The settings, as they were last used.
    QList<settings::SettingProblem> problems;
    // The problems are kept and shown once, in the status after the first plan.
    const plan::Settings settings = settings::readPlanSettings(m_iniPath, &problems);
    for (const settings::SettingProblem &problem : problems)
        m_settingsProblems << problem.text;
    auto *form = new QHBoxLayout;
    form->setContentsMargins(8, 6, 8, 6);
    // The yard, the joints and 确认下料 on a second row.
    auto *yardRow = new QHBoxLayout;
    yardRow->setContentsMargins(8, 0, 8, 6);
    // Places a label and its buddy, which gives the label's shortcut key, on the first row unless
    // another row is given.
    auto label = [&](const QString &text, QWidget *buddy, QHBoxLayout *row = nullptr) {
        row = row ? row : form;
        auto *l = new QLabel(text, this);
        l->setBuddy(buddy);
        row->addWidget(l);
        row->addWidget(buddy);
        row->addSpacing(12);
    };
    EdStock = new QLineEdit(settings::stockListText(settings.stock), this);
    EdStock->setObjectName(QStringLiteral("EdStock"));
    EdStock->setToolTip(QStringLiteral(
        "原材长度，毫米，用逗号分开；长度后可写“:根数”表示库存有限，如 9000,12000:40"));
    EdStock->setMinimumWidth(160);
    label(QStringLiteral("原材长度(&L)："), EdStock);
    SpKerf = new QSpinBox(this);
    SpKerf->setObjectName(QStringLiteral("SpKerf"));
    SpKerf->setRange(0, 100);
    SpKerf->setSuffix(QStringLiteral(" mm"));
    // Capped at 100 to stay within the spin box's range.
    SpKerf->setValue(std::min(settings.kerf, 100));
    SpKerf->setToolTip(QStringLiteral("每切一刀损耗的长度：剪切为 0，锯切约 3 毫米"));
    label(QStringLiteral("切口损耗(&K)："), SpKerf);
    SpKeep = new QSpinBox(this);
    SpKeep->setObjectName(QStringLiteral("SpKeep"));
    SpKeep->setRange(0, plan::MaxStockLength);
    SpKeep->setSingleStep(100);
    SpKeep->setSuffix(QStringLiteral(" mm"));
    SpKeep->setValue(settings.keepOffcut);
    SpKeep->setToolTip(QStringLiteral("不短于此长度的余料留作他用，更短的算作废料"));
    label(QStringLiteral("余料保留长度(&R)："), SpKeep);
    // The yard and the joints, as they were last used.
    settings::IniFile ini(m_iniPath);
    ini.load();
    CbUseYard = new QCheckBox(QStringLiteral("使用余料库(&Y)"), this);
    CbUseYard->setObjectName(QStringLiteral("CbUseYard"));
    CbUseYard->setToolTip(QStringLiteral(
        "先用余料库中同等级、同直径的余料（不计成本），新原材只为其余部分购买"));
    // Only the exact value "1" checks the box.
    CbUseYard->setChecked(ini.value(keys::CutPlan, keys::UseYard) == QLatin1String("1"));
    yardRow->addWidget(CbUseYard);
    auto *btnYard = new QPushButton(QStringLiteral("余料库(&B)..."), this);
    btnYard->setObjectName(QStringLiteral("BtnYard"));
    btnYard->setAutoDefault(false);
    btnYard->setToolTip(QStringLiteral("查看余料库，放入或取出余料"));
    connect(btnYard, &QPushButton::clicked, this, [this] {
        yard::TFrmYard dialog(yard::configuredYardPath(m_iniPath), this);
        dialog.exec();
    });
    yardRow->addWidget(btnYard);
    yardRow->addSpacing(12);
    CbJoints = new QComboBox(this);
    CbJoints->setObjectName(QStringLiteral("CbJoints"));
    CbJoints->addItems({QStringLiteral("不接长"), QStringLiteral("机械连接"),
        QStringLiteral("搭接（按等级 35d/40d）"), QStringLiteral("搭接 N×d")});
    CbJoints->setToolTip(QStringLiteral(
        "长于最长原材的钢筋：不接长时单独列出；接长时切成几段，与其他钢筋一起优化"));
    SpLap = new QSpinBox(this);
    SpLap->setObjectName(QStringLiteral("SpLap"));
    SpLap->setRange(1, 200);
    SpLap->setSuffix(QStringLiteral(" d"));
    // An exact key selects one of the first three choices, and "Nd" with a whole N from 1 to 200
    // selects LapsOf. Example: "37d" gives LapsOf with 37, while "37.5d" or "d" leaves NoJoints.
    const QString joints = ini.value(keys::CutPlan, keys::Joints);
    int choice = NoJoints;
    for (int k = 0; k < 3; ++k) {
        if (joints == QLatin1String(kJointKeys[k]))
            choice = k;
    }
    // 40 is the lap shown when no valid N is stored.
    SpLap->setValue(40);
    if (joints.endsWith(u'd')) {
        bool ok = false;
        const int n = joints.chopped(1).toInt(&ok);
        if (ok && n >= 1 && n <= 200) {
            choice = LapsOf;
            SpLap->setValue(n);
        }
    }
    CbJoints->setCurrentIndex(choice);
    // The lap count applies only to LapsOf, and the combo box keeps this in step.
    SpLap->setEnabled(choice == LapsOf);
    connect(CbJoints, &QComboBox::currentIndexChanged, this,
        [this](int index) { SpLap->setEnabled(index == LapsOf); });
    label(QStringLiteral("接头(&J)："), CbJoints, yardRow);
    yardRow->addWidget(SpLap);
    yardRow->addStretch(1);
    BtnPlan = new QPushButton(QStringLiteral("计算(&C)"), this);
    BtnPlan->setObjectName(QStringLiteral("BtnPlan"));
    BtnPlan->setDefault(true);
    form->addWidget(BtnPlan);
    connect(BtnPlan, &QPushButton::clicked, this, &TFrmPlan::start);
    connect(EdStock, &QLineEdit::returnPressed, this, &TFrmPlan::start);
    BtnCommit = new QPushButton(QStringLiteral("确认下料(&Q)"), this);
    BtnCommit->setObjectName(QStringLiteral("BtnCommit"));
    BtnCommit->setAutoDefault(false);
    BtnCommit->setToolTip(QStringLiteral(
        "按此方案下料：方案用掉的余料从余料库取出，保留的余料放入余料库"));
    yardRow->addWidget(BtnCommit);
    connect(BtnCommit, &QPushButton::clicked, this, &TFrmPlan::commitPlan);
    form->addStretch(1);

    auto *progressRow = new QHBoxLayout;
    progressRow->setContentsMargins(8, 0, 8, 4);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PlanProgress"));
    m_bar->setFormat(QStringLiteral("正在优化 %v / %m 组"));
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setAutoDefault(false);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmPlan::cancel);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("PlanStatus"));
    progressRow->addWidget(m_bar, 1);
    progressRow->addWidget(BtnCancel);
    progressRow->addWidget(m_status, 1);

    addRow(form);
    addRow(yardRow);
    addRow(progressRow);
    addTable(PlanGrid);
    placeOnScreen(QSize(1000, 640));

    setUpPlanLayout(m_layout, PlanGrid, m_document.parameters.project);
    setDocumentPath(m_document.hasFile() ? m_document.caption() : QString());
    // The not-running branch never reads m_progress, which is still empty here.
    setRunning(false);
    m_status->setText(QStringLiteral("按“计算”开始优化"));
    // The plan with the settings last used, as soon as the window shows.
    QTimer::singleShot(0, this, &TFrmPlan::start);
}

TFrmPlan::~TFrmPlan() = default;

// Returns false if a plan is already running, the settings are invalid or the yard cannot be read;
// nothing is saved in those cases.
bool TFrmPlan::start()
{
    if (isRunning())
        return false;
    QString why;
    plan::Settings settings;
    const auto stock = settings::parseStockList(EdStock->text(), &why);
    if (stock) {
        settings.stock = *stock;
        settings.kerf = SpKerf->value();
        settings.keepOffcut = SpKeep->value();
        why = settings::checkPlanSettings(settings);
    }
    if (!why.isEmpty()) {
        showError(QStringLiteral("断料优化"), why);
        EdStock->setFocus();
        return false;
    }
    // Writes back the parsed list, so the field shows the form that was used.
    EdStock->setText(settings::stockListText(settings.stock));
    PlanOptions options;
    const int joints = CbJoints->currentIndex();
    if (joints == Couplers)
        options.joints.kind = plan::JointKind::Coupler;
    else if (joints == LapsByGrade)
        options.joints.kind = plan::JointKind::Lap;
    else if (joints == LapsOf)
        options.joints = *plan::parseJoints(QStringLiteral("%1d").arg(SpLap->value()).toStdString());
    // The yard is read from its file on every start, so the plan uses what it holds now.
    if (CbUseYard->isChecked()) {
        yard::OffcutYard offcuts(yard::configuredYardPath(m_iniPath));
        const auto list = offcuts.list();
        if (!list) {
            showError(QStringLiteral("余料库"), offcuts.lastError());
            return false;
        }
        options.yard = yard::stockOf(*list);
    }
    QString error;
    // The settings used, with the yard and the joints, in one write.
    settings::IniFile ini(m_iniPath);
    // A failed save is reported but does not stop the plan.
    bool saved = ini.load(&error);
    if (saved) {
        settings::setPlanSettings(ini, settings);
        ini.setValue(keys::CutPlan, keys::UseYard,
            CbUseYard->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        ini.setValue(keys::CutPlan, keys::Joints,
            joints == LapsOf ? QStringLiteral("%1d").arg(SpLap->value())
                             : QLatin1String(kJointKeys[joints]));
        saved = ini.save(&error);
    }
    if (!saved)
        m_status->setText(QStringLiteral("设置未能保存：") + error);

    // The sheet is read here, on the GUI thread; the worker has a copy of the pieces.
    auto input = std::make_shared<PlanInput>(collectPlanInput(m_document.sheet(), settings));
    // A new PlanProgress for each run, so a cancel for an earlier worker cannot reach this one.
    m_progress = std::make_shared<PlanProgress>();
    m_progress->total = int(input->groups.size());
    m_pending = std::make_shared<Outcome>();
    // The worker holds its own shared copies of the input, the progress and the outcome; the
    // second function asks it to stop by setting cancel.
    startWork(
        [input, settings, options, out = m_pending, progress = m_progress, home = thread()] {
            out->result = planCuts(*input, settings, progress.get(), options);
            // A table of tens of thousands of patterns takes seconds to fill.
            auto table = std::make_unique<grid::GridClass>();
            fillPlanTable(*table, out->result, progress.get());
            // Moved to the GUI thread before it is handed over, so workDone can take its contents
            // there.
            table->moveToThread(home);
            out->table = std::move(table);
        },
        [progress = m_progress] { progress->cancel = true; });
    return true;
}

void TFrmPlan::workProgress()
{
    const bool filling = m_progress->filling;
    m_bar->setFormat(
        filling ? QStringLiteral("正在填表 %p%") : QStringLiteral("正在优化 %v / %m 组"));
    // Filling the table cannot be cancelled, so the button is disabled while it runs.
    BtnCancel->setEnabled(!filling);
    // At least 1, so a run with no groups still has a valid range.
    m_bar->setMaximum(std::max(1, m_progress->total.load()));
    m_bar->setValue(m_progress->done.load());
}

void TFrmPlan::workDone()
{
    // Moving out of m_pending leaves it empty until the next start.
    const std::shared_ptr<Outcome> outcome = std::move(m_pending);
    m_result = std::move(outcome->result);
    PlanGrid.takeContents(*outcome->table);
    QString status = m_result.cancelled ? QStringLiteral("已取消：只列出已完成的组。")
                                        : QStringLiteral("优化完成。");
    status += QStringLiteral("共 %1 件，原材 %2 kg，废料 %3 kg（%4%）")
                  .arg(m_result.pieces())
                  .arg(m_result.stockKg(), 0, 'f', 1)
                  .arg(m_result.wasteKg(), 0, 'f', 1)
                  .arg(m_result.wastePercent(), 0, 'f', 2);
    if (m_result.yardKg() > 0)
        status += QStringLiteral("，用库存余料 %1 kg").arg(m_result.yardKg(), 0, 'f', 1);
    if (!m_result.tooLong.empty())
        status += QStringLiteral("；%1 行需要接头").arg(m_result.tooLong.size());
    if (!m_result.spliced.empty())
        status += QStringLiteral("；%1 行接长").arg(m_result.spliced.size());
    // Every new plan can be committed once.
    m_committed = false;
    updateCommit();
    // Said once, with the first plan: that plan saved the settings it used.
    if (!m_settingsProblems.isEmpty())
        status += QStringLiteral("\n设置有误：") + m_settingsProblems.join(u'\n');
    m_settingsProblems.clear();
    m_status->setText(status);
    if (!m_result.error.isEmpty())
        showError(QStringLiteral("断料优化"), m_result.error);
    // Sent after the result and table are in place.
    emit planned();
}

void TFrmPlan::setRunning(bool running)
{
    m_bar->setVisible(running);
    BtnCancel->setVisible(running);
    // While running, the progress bar and cancel button replace the status line.
    m_status->setVisible(!running);
    BtnPlan->setEnabled(!running);
    updateCommit();
    if (running) {
        m_bar->setFormat(QStringLiteral("正在优化 %v / %m 组"));
        BtnCancel->setEnabled(true);
        m_bar->setMaximum(std::max(1, m_progress->total.load()));
        m_bar->setValue(0);
    }
}

// 确认下料 only for a whole plan not yet committed.
void TFrmPlan::updateCommit()
{
    BtnCommit->setEnabled(!isRunning() && !m_committed && !m_result.groups.empty()
        && !m_result.cancelled && m_result.error.isEmpty());
}

bool TFrmPlan::commitPlan()
{
    // Repeats the checks of updateCommit, because the method can also be called directly.
    if (isRunning() || m_committed || m_result.groups.empty() || m_result.cancelled
        || !m_result.error.isEmpty())
        return false;
    // Names the document in the yard's record: the absolute file path when it has a file,
    // otherwise its caption.
    const QString source = m_document.hasFile() ? QFileInfo(m_document.caption()).absoluteFilePath()
                                                : m_document.caption();
    const yard::YardChange change = yard::changeOf(
        m_result, source, QDateTime::currentDateTime().toString(Qt::ISODate));
    const yard::ChangeCount n = yard::countOf(change);
    if (!prompt().confirm(QStringLiteral("按此方案下料？\n将从余料库取出 %1 根余料，放入 %2 根保留的余料。")
                             .arg(n.used)
                             .arg(n.added)))
        return false;
    yard::OffcutYard offcuts(yard::configuredYardPath(m_iniPath));
    // When nothing was to be taken, a failure is only reported; otherwise the yard changed and the
    // plan is redone.
    if (!offcuts.apply(change)) {
        if (change.take.isEmpty()) {
            showError(QStringLiteral("余料库"), offcuts.lastError());
            return false;
        }
        // Another program took offcuts this plan cuts: nothing changed; plan again with what
        // the yard holds now.
        showError(QStringLiteral("余料库"),
            offcuts.lastError() + QStringLiteral("\n余料库已变化，未作任何修改；将按库中现有的余料重新优化。"));
        // Replans with the yard as it now stands; this commit still returns false.
        start();
        return false;
    }
    // Blocks a second commit of the same plan until workDone brings a new one.
    m_committed = true;
    BtnCommit->setEnabled(false);
    m_status->setText(m_status->text()
        + QStringLiteral("\n已确认下料：从余料库取出 %1 根，放入 %2 根。").arg(n.used).arg(n.added));
    return true;
}

void TFrmPlan::preview()
{
    if (!isRunning())
        prompt().preview(m_layout);
}

void TFrmPlan::print()
{
    if (!isRunning())
        printOnDefaultPrinter(m_layout);
}

void TFrmPlan::showError(const QString &title, const QString &text)
{
    prompt().message(QMessageBox::Warning, title, text);
}

void TFrmPlan::exportPdf()
{
    if (isRunning())
        return;
    exportFile(QStringLiteral("导出PDF"), QStringLiteral("PDF文件(*.pdf)"), QStringLiteral("pdf"),
        QString::fromUtf16(kReportName),
        [this](const QString &path, QString *error) { return m_layout.writePdf(path, error); });
}

void TFrmPlan::exportWorkbook()
{
    if (isRunning())
        return;
    exportFile(QStringLiteral("导出到EXCEL"), QStringLiteral("Excel文件(*.xlsx)"),
        QStringLiteral("xlsx"), QString::fromUtf16(kReportName),
        [this](const QString &path, QString *error) {
            // Exports the last plan with the table's current column widths.
            return exportPlan(m_result, path, error, columnWidths(PlanGrid));
        });
}

} // namespace reports
