#include "grid/ChineseFonts.h"

#include <QByteArray>
#include <QtGlobal>

#include <initializer_list>

#include <fontconfig/fontconfig.h>

namespace grid {

namespace {

// Latin text keeps a Latin face: a CJK face's own Latin letters and digits change shape
// by context (OpenType substitutions), and a glyph reached that way has no character in a
// PDF's text map, so "KZ1" would read back as "KZ". The CJK faces serve the ideographs.
struct Kind
{
    std::initializer_list<const char *> names;
    const char *preferred; // the faces in the order of preference
};

const Kind kKinds[] = {
    {{"宋体", "新宋体", "SimSun", "NSimSun", "仿宋", "仿宋_GB2312", "FangSong", "楷体",
         "楷体_GB2312", "KaiTi", "serif"},
        "<family>DejaVu Serif</family><family>Noto Serif CJK SC</family>"
        "<family>AR PL UMing CN</family>"},
    {{"黑体", "SimHei", "微软雅黑", "Microsoft YaHei", "sans-serif"},
        "<family>DejaVu Sans</family><family>Noto Sans CJK SC</family>"
        "<family>WenQuanYi Zen Hei</family>"},
};

// One alias a name; the faces it stands for come ahead of anything else fontconfig knows
// for it, the language of the match included.
QByteArray rules()
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const Kind &kind : kKinds) {
        for (const char *name : kind.names) {
            xml += "<alias binding=\"strong\"><family>";
            xml += name;
            xml += "</family><prefer>";
            xml += kind.preferred;
            xml += "</prefer></alias>\n";
        }
    }
    return xml + "</fontconfig>\n";
}

} // namespace

void useChineseFonts()
{
    // fontconfig reads the language once, at its first match; Japanese forms of shared
    // ideographs would otherwise win wherever the desktop's language is not Chinese.
    qputenv("FC_LANG", "zh-cn");
    FcConfig *config = FcConfigGetCurrent();
    if (config) {
        const QByteArray xml = rules();
        FcConfigParseAndLoadFromMemory(
            config, reinterpret_cast<const FcChar8 *>(xml.constData()), FcTrue);
    }
}

} // namespace grid
