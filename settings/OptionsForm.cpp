#include "OptionsForm.h"

#include "ConfigKeys.h"
#include "IniFile.h"

#include <algorithm>

namespace settings {

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

OptionsForm readOptionsForm(const QString &iniPath)
{
    IniFile ini(iniPath);
    if (!ini.exists())
        return {};
    ini.load();

    const QStringView section = keys::System;
    const QString one = QStringLiteral("1");
    OptionsForm form;
    form.interval = ini.value(section, keys::SaveTime);
    form.rowHeight = boundedRowHeight(ini.intValue(section, keys::RowHigh, 19));
    form.showSymbolBar = ini.value(section, keys::ToolBarSign, one) == one;
    form.fontName = ini.value(section, keys::FontName);
    // As the start-up loader does: an empty name is no font.
    if (form.fontName.isEmpty())
        form.fontName = DefaultFontName.toString();
    form.fontSize = ini.value(section, keys::FontSize, QStringLiteral("9"));
    form.recalc = ini.value(section, keys::Recalc, one) == one;
    form.printReplace = ini.value(section, keys::PrintRep) == one;
    // A number beyond the last radio item selects the last one.
    form.formulaSet = std::clamp(ini.intValue(section, keys::GjFormula, 0), 0, 1);
    form.askBeforeSave = ini.value(section, keys::SaveHint) == one;
    form.corpName = ini.value(section, keys::CardCorpName);

    form.autoSave = toInteger(form.interval).value_or(0) > 0;
    if (!form.autoSave)
        form.interval = QStringLiteral("10");
    return form;
}

// The whole file is replaced in one step, so a failure leaves no key half-written; the
// options then stay as they were, in step with the file.
bool writeOptionsForm(
    const QString &iniPath, const OptionsForm &form, AppOptions &options, QString *error)
{
    IniFile ini(iniPath);
    if (!ini.load(error))
        return false;

    const QStringView section = keys::System;
    AppOptions updated = options;
    ini.setValue(section, keys::RowHigh, QString::number(form.rowHeight));
    ini.setValue(section, keys::FontName, form.fontName);
    ini.setValue(section, keys::FontSize, form.fontSize);
    ini.setValue(section, keys::CardCorpName, form.corpName);
    updated.RowHigh = form.rowHeight;
    updated.FontSize = toInteger(form.fontSize).value_or(9);
    updated.FontName = form.fontName;
    ini.setValue(section, keys::SaveTime, form.autoSave ? form.interval : QString());
    ini.setValue(section, keys::SaveHint, flag(form.askBeforeSave));
    ini.setValue(section, keys::ToolBarSign, flag(form.showSymbolBar));
    ini.setValue(section, keys::Recalc, flag(form.recalc));
    updated.Recalc = flag(form.recalc);
    ini.setValue(section, keys::PrintRep, flag(form.printReplace));
    updated.PrintRep = form.printReplace ? 1 : 0;
    ini.setValue(section, keys::GjFormula, flag(form.formulaSet == 1));
    updated.GjFormula = form.formulaSet == 1 ? 1 : 0;

    if (!ini.save(error))
        return false;
    options = updated;
    return true;
}

} // namespace settings
