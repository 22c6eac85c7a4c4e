// The file reader and the reference reader (the library's first, built on a
// whole-document parser) give the same answer for every file: the same tree,
// or the same refusal with the same line, column and description. Each case
// is also read with the smallest window, shifted so that its items cross the
// window's end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReferenceReader.h"
#include "Trelis/CTreeReader.h"
#include "TrelisTestNodes.h"
#include "common/TestUtil.h"

namespace {

// One whole file as bytes, under the name its test is reported by. There is no expected outcome
// here: the reference reader's answer is the expectation, so a new case needs only its bytes. They
// are kept in a std::string because some cases hold zero bytes, which must count towards the size.
struct CCase {
    std::string m_strName;
    std::string m_strBytes;
};

// gtest finds this by argument lookup and prints the case's name on a failure. Without it the
// struct itself would be dumped as raw bytes.
void PrintTo(const CCase& c, std::ostream* pOut) { *pOut << c.m_strName; }

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"GBK\"?>\n";
const std::string kRoot = "<node format=\"1\" class=\"TT_ROOT\" name=\"R\">";

// Builds the cases by hand: first whole files, then lists of v and att elements wrapped in a root,
// then generated lists too long for one small window. Cases() takes the result and adds shifted
// copies of it, so each entry added here becomes up to 19 tests.
std::vector<CCase> Snippets()
{
    // Converted to GBK, since the files that use it declare that encoding. The two characters take
    // four bytes.
    const std::string strGbkName = kaqvtest::Gbk("构件");
    // Some of these files are good and many are broken in one place. Others hold two faults, in
    // either order, to pin down which one is reported: "fault then broken" has an unknown
    // attribute before a stray '<' at the end, and "broken then comment fault" has the broken tag
    // first. Zero bytes are added through a std::string built with an explicit length, because a
    // plain literal would end at the zero and the case would silently lose it.
    std::vector<CCase> arr = {
        {"good", kDecl + kRoot +
                     "<att name=\"a\" value=\"b\"/><v value=\"1\"/><v value=\"2\"/>"
                     "<node class=\"TT_FOLD\" name=\"" +
                     strGbkName + "\"><node class=\"TT_ITEM\"/></node></node>\n"},
        {"no declaration", kRoot + "</node>"},
        {"empty", ""},
        {"only blanks", "   \n"},
        {"lt at end", kDecl + kRoot + "</node><"},
        {"lt then one more", kDecl + kRoot + "</node><a"},
        {"text at end", kDecl + kRoot + "</node>x"},
        {"gt missing at end", kDecl + kRoot + "</node"},
        {"self closed at end", kDecl + "<node format=\"1\" class=\"TT_ROOT\"/"},
        {"open at end", kDecl + "<node format=\"1\" class=\"TT_ROOT\">"},
        {"end name cut", kDecl + kRoot + "</nod"},
        {"end name longer", kDecl + kRoot + "</nodes>"},
        {"end name other", kDecl + kRoot + "</edon>"},
        {"end without start", kDecl + "</node>"},
        {"end with blanks", kDecl + kRoot + "</node   >"},
        {"end junk", kDecl + kRoot + "</node x>"},
        {"comment", kDecl + "<!-- c -->" + kRoot + "<!---->" + "</node><!-- after -->"},
        {"comment cut", kDecl + kRoot + "<!-- never ends"},
        {"comment one dash", kDecl + kRoot + "<!- x -->"},
        {"comment ends at end", kDecl + kRoot + "</node><!-- x --"},
        {"comment double dash", kDecl + kRoot + "<!-- a -- b --></node>"},
        {"pi", kDecl + "<?pi data?>" + kRoot + "<?x?></node><?y z?>"},
        {"pi cut", kDecl + kRoot + "<?pi never"},
        {"pi no target", kDecl + kRoot + "<? x?></node>"},
        {"pi at end", kDecl + kRoot + "</node><?"},
        {"cdata", kDecl + kRoot + "<![CDATA[]]></node>"},
        {"cdata cut", kDecl + kRoot + "<![CDATA[ x ]"},
        {"cdata word", kDecl + kRoot + "<![CDAT[x]]></node>"},
        {"cdata top", kDecl + "<![CDATA[x]]>" + kRoot + "</node>"},
        {"bang at end", kDecl + kRoot + "</node><!"},
        {"bang other", kDecl + kRoot + "<!ELEMENT x></node>"},
        {"doctype", kDecl +
                        "<!DOCTYPE node [<!ENTITY e \"x\"> <!-- c --> <?p?> <![ IGNORE [ <![ x ]]> ]]> ]>" +
                        kRoot + "</node>"},
        {"doctype cut", kDecl + "<!DOCTYPE node [ <!ENTITY e \"x"},
        {"doctype bad", kDecl + "<!DOCTYPE node [ <x> ]>" + kRoot + "</node>"},
        {"doctype inside", kDecl + kRoot + "<!DOCTYPE x></node>"},
        {"doctype after", kDecl + kRoot + "</node><!DOCTYPE x>"},
        {"doctype inside after text",
         kRoot + "t<!DOCTYPE x \"long enough to cross the window's end\"></node>"},
        // The DOCTYPE is placed at its own keyword, not at a later one inside it.
        {"doctype name a doctype", "<!DOCTYPE<!DOCTYPET>T>"},
        {"doctype name a doctype after blanks", kDecl + "<!DOCTYPE \r\n<!DOCTYPE x>" + kRoot + "</node>"},
        {"declaration only", kDecl},
        {"declaration twice", kDecl + kDecl + kRoot + "</node>"},
        {"declaration later", kRoot + "</node>" + kDecl},
        {"declaration inside", kDecl + kRoot + "<?xml version=\"1.0\"?></node>"},
        {"declaration empty", "<?xml?>" + kRoot + "</node>"},
        {"declaration no version", "<?xml encoding=\"GBK\"?>" + kRoot + "</node>"},
        {"declaration upper", "<?XML version=\"1.0\" encoding=\"GBK\"?>" + kRoot + "</node>"},
        {"declaration bad attribute", "<?xml version=\"1.0\" encoding?>" + kRoot + "</node>"},
        {"declaration quote past end", "<?xml version=\"?>\" encoding=\"GBK\"?>" + kRoot + "</node>"},
        {"declaration left open", "<?xml version=\"1.0\" encoding=\"GBK\">" + kRoot + "</node>?></xml>"},
        {"declaration cut", "<?xml version=\"1.0\" encoding=\"GBK\""},
        // Left open by its '>', the declaration takes what follows an
        // instruction inside it as more of its attributes, up to its "/>".
        {"declaration open then instruction", "<?xml ><?K?>?>?"},
        {"declaration continued", "<?xml ><?x?><?y?> version=\"1.0\" encoding=\"GBK\"/>" + kRoot + "</node>"},
        {"declaration continued other version", "<?xml ><?x?><?y?> version=\"2.0\"/>" + kRoot + "</node>"},
        {"declaration continued no version", "<?xml ><?x?><?y?> a=\"1\"/>" + kRoot + "</node>"},
        {"declaration continued twice",
         "<?xml ><?x?><?y?> a=\"1\"><?z?> version=\"1.0\"/>" + kRoot + "</node>"},
        {"declaration continued after version",
         "<?xml version=\"1.1\"><?x?><?y?> version=\"1.0\"/>" + kRoot + "</node>"},
        {"declaration continued then fault",
         "<?xml ><?x?><?y?> a=\"1\">x<?z?> version=\"2.0\"/>" + kRoot + "</node>x"},
        {"declaration continued inside element",
         "<?xml ><?x?><?y?> a=\"1\"><n><?z?> version=\"1.0\"/></n></xml>" + kRoot + "</node>"},
        {"tag junk", kDecl + kRoot + "<node =\"x\"/></node>"},
        {"attribute no value", kDecl + kRoot + "<node name/></node>"},
        {"attribute no quote", kDecl + kRoot + "<node name=x/></node>"},
        {"attribute blanks", kDecl + kRoot + "<node name \t= \n'x'/></node>"},
        {"attribute glued", kDecl + kRoot + "<node name=\"x\"index=\"1\"/></node>"},
        {"attribute value cut", kDecl + kRoot + "<node name=\"x"},
        {"slash junk", kDecl + kRoot + "<node /x></node>"},
        {"start symbol bad", kDecl + kRoot + "<1node/></node>"},
        {"lt blank", kDecl + kRoot + "< node/></node>"},
        {"second root", kDecl + kRoot + "</node><node/>"},
        {"text before root", "x" + kRoot + "</node>"},
        {"text in v", kDecl + kRoot + "<v value=\"1\"> x </v></node>"},
        {"blank in v", kDecl + kRoot + "<v value=\"1\"> <!-- c --> </v></node>"},
        {"v after node", kDecl + kRoot + "<node/><v value=\"1\"/></node>"},
        {"att dup late",
         kDecl + kRoot + "<att name=\"a\" value=\"1\"/><att name=\"b\"/><att name=\"a\"/></node>"},
        {"att no name open", kDecl + kRoot + "<att value=\"1\">  </att></node>"},
        {"entity in value", kDecl + kRoot + "<node name=\"a&amp;b&#x41;&#66;&lt;\"/></node>"},
        {"bad reference", kDecl + kRoot + "<node name=\"&#xD800;\"/></node>"},
        {"bare amp at end", kDecl + kRoot + "<node name=\"a&\"/></node>"},
        {"wrong root class", kDecl + "<node format=\"1\" class=\"TT_FOLD\"/>"},
        {"root class cut by entity", kDecl + "<node format=\"1\" class=\"TT_ROOT&bad;\"/>"},
        {"format twice", kDecl + "<node format=\"1\" format=\"2\" class=\"TT_ROOT\"/>"},
        {"fault then broken", kDecl + kRoot + "<node colour=\"1\"/></node><"},
        {"fault then second root", kDecl + kRoot + "<node colour=\"1\"/></node><node/>"},
        {"fault then zero", kDecl + kRoot + "<node colour=\"1\"/></node>" + std::string(1, '\0')},
        {"broken then zero", kDecl + kRoot + "<node </node>" + std::string("\0x", 2)},
        {"zero at end", kDecl + kRoot + "</node>" + std::string(1, '\0')},
        {"zero in text", kDecl + kRoot + std::string("ab\0c", 4) + "</node>"},
        {"leaf with children", kDecl + kRoot + "<node class=\"TT_LEAF\"><node/></node></node>"},
        {"leaf with text", kDecl + kRoot + "<node class=\"TT_LEAF\">x</node></node>"},
        {"gbk lead before LF",
         kDecl + kRoot + "<!-- \x81\n\x81\x81\n\xB0\xA1\n -->\n<node colour=\"1\"/></node>"},
        // A CDATA section is not looked into: a lead byte there may take a line end.
        {"gbk lead before LF in cdata",
         kDecl + "<![CDATA[ \x81\n\x81\x81\n\xB0\xA1\n ]]>\n" + kRoot + "<node></nodx></node>"},
        {"comment double dash hides a node",
         kDecl + kRoot + "<!-- old -- <node class=\"TT_FOLD\" name=\"f\"/> <!-- x --></node>"},
        {"comment three dashes at its end", kDecl + kRoot + "<!-- x ---></node>"},
        {"comment dash then end", kDecl + kRoot + "<!-- x - --></node>"},
        {"comment control byte", kDecl + kRoot + "<!-- a\x01 --></node>"},
        {"comment tab and line ends", kDecl + kRoot + "<!--\ta\r\n--></node>"},
        {"comment byte 80", kDecl + kRoot + "<!-- \x80 --></node>"},
        {"comment lead and blank", kDecl + kRoot + "<!-- \x81\x20 --></node>"},
        {"comment lead and dash", kDecl + kRoot + "<!-- \x81--></node>"},
        {"comment gbk", kDecl + kRoot + "<!-- \xB0\xA1\x81\x40 --></node>"},
        {"comment fault then broken", kDecl + kRoot + "<!-- \x02 --><node </node>"},
        {"broken then comment fault", kDecl + kRoot + "<node </node><!-- \x02 -->"},
        {"comment cut after lead", kDecl + kRoot + "<!-- \xB0"},
        {"comment cut after dash", kDecl + kRoot + "<!-- x -"},
        {"pi control byte", kDecl + kRoot + "<?pi a\x02?></node>"},
        {"pi byte ff", kDecl + kRoot + "<?pi \xFF\xFF?></node>"},
        {"pi target not gbk", kDecl + kRoot + "<?p\x80 x?></node>"},
        {"pi target gbk", kDecl + kRoot + "<?p\xB0\xA1 x?></node>"},
        {"pi target then at", kDecl + kRoot + "<?p\x81@ x?></node>"},
        {"pi glued", kDecl + kRoot + "<?pi/?></node>"},
        {"pi question inside", kDecl + kRoot + "<?pi?x?></node>"},
        {"pi cut with control", kDecl + kRoot + "<?pi \x02 never"},
        {"stylesheet first", "<?xml-stylesheet href=\"s\"?>" + kDecl + kRoot + "</node>"},
        {"stylesheet naming gbk",
         "<?xml-stylesheet encoding=\"GBK\"?>" + kRoot + "<node name=\"\xE6\x9E\x84\"/></node>"},
        {"declaration unknown pseudo", "<?xml version=\"1.0\" colour=\"red\"?>" + kRoot + "</node>"},
        {"declaration repeated pseudo", "<?xml version=\"1.0\" version=\"1.0\"?>" + kRoot + "</node>"},
        {"declaration encoding first", "<?xml encoding=\"GBK\" version=\"1.0\"?>" + kRoot + "</node>"},
        {"declaration standalone",
         "<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\"?>" + kRoot + "</node>"},
        {"declaration standalone first",
         "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"GBK\"?>" + kRoot + "</node>"},
        {"declaration unknown then version 2", "<?xml version=\"2.0\" x=\"1\"?>" + kRoot + "</node>"},
        {"declaration continued unknown", "<?xml version=\"1.0\"><?x ?> a=\"1\"/>" + kRoot + "</node>"},
        // A later declaration is a fault of its own: what continues it is not the
        // file's declaration, and its pseudo-attributes are not checked.
        {"later declaration continued unknown", "<?xml?><?xml\t><?l\t?>?>s=\"\"/>"},
        {"later declaration continued after a good one",
         "<?xml version=\"1.0\"?><?xml\t><?l\t?>?>colour=\"red\"/>" + kRoot + "</node>"},
        {"declaration empty encoding", "<?xml version=\"1.0\" encoding=\"\"?>" + kRoot + "</node>"},
        {"declaration long", "<?xml version=\"1.0\"" + std::string(3000, ' ') + "encoding=\"GBK\"?>" + kRoot +
                                 "<node name=\"\xC4\x81\xC3\xA9\"/></node>"},
        {"reference leading zeros",
         kDecl + kRoot + "<node name=\"&#x0000000000004E2D;&#00000000065;\"/></node>"},
        {"reference long name", kDecl + kRoot + "<node name=\"&" + std::string(300, 'e') + ";\"/></node>"},
        {"long element name", kDecl + kRoot + "<" + std::string(300, 'n') + "/></node>"},
        // Values are checked 16 bytes at a time: a pair across the 16th byte,
        // then bytes that are GBK only when read from the pair's second byte.
        {"name pair across 16", kDecl + kRoot + "<node name=\"" + std::string(15, 'a') +
                                    "\xB0\xA1\xB0\xA1x\"/><node name=\"" + std::string(15, 'b') +
                                    "\xB0\xA1\xA1 c\"/></node>"},
        {"utf8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kRoot + "<node name=\"\xE6\x9E\x84\"/></node>"},
        {"utf8 broken",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + kRoot + "<node name=\"\xE6\x9E\"/></node>"},
    };
    // The plain form of a v element. The list cases below start with this or with strAtt, so that
    // the odd element comes when a list is already being read.
    const std::string strV = "<v value=\"1\"/>";
    // Puts the text between the quotes as it is, with nothing escaped, so a text can break the
    // element on purpose. With 126 letters, 0xB0 and a quote, the lead byte stands right before a
    // quote, and the closing quote follows as a second one.
    const auto V = [](const std::string& strText) { return "<v value=\"" + strText + "\"/>"; };
    const std::string strAtt = "<att name=\"a\" value=\"1\"/>";
    // A node's lists read past the first element: each case breaks the
    // common form in one way after some elements of that form.
    const std::vector<CCase> arrLists = {
        {"v run", strV + "<v value=\"\xB0\xA1x\"/><v value=\"\"/>  \n\t<v value=\"a>b'\x7F\"/>"},
        {"v run entity", strV + "<v value=\"a&amp;b\"/><v value=\"2\"/>"},
        {"v run unknown pair", strV + "<v value=\"\x81\x20\"/>"},
        {"v run byte 80", strV + "<v value=\"x\x80\"/>"},
        {"v run byte FF", strV + "<v value=\"\xFF\xA1\"/>"},
        {"v run lead at quote", strV + "<v value=\"a\xB0\"/><v value=\"2\"/>"},
        {"v run tab", strV + "<v value=\"a\tb\r\nc\"/>"},
        {"v run control", strV + "<v value=\"a\x01\"/>"},
        {"v run lt", strV + "<v value=\"a<b\"/>"},
        // Short texts are copied as they are checked, up to 127 bytes.
        {"v run 126 127 128", strV + V(std::string(126, 'a')) + V(std::string(127, 'b')) +
                                  V(std::string(128, 'c')) + V(std::string(300, 'd')) + strV},
        {"v run pair at 127", strV + V(std::string(125, 'a') + "\xB0\xA1") +
                                  V(std::string(126, 'a') + "\xB0\xA1") +
                                  V(std::string(126, 'a') + "\xB0\"") + strV},
        {"v run pair across 16", strV + V(std::string(15, 'a') + "\xB0\xA1\xB0\xA1x") +
                                     V(std::string(31, 'a') + "\xB0\xA1") +
                                     V(std::string(15, 'a') + "\xB0\xA1\xA1 c") + strV},
        {"v run long not plain",
         strV + V(std::string(200, 'a') + "&amp;") + V(std::string(130, 'a') + "\x81\x20")},
        {"v run single quotes", strV + "<v value='x\"y'/>"},
        {"v run blank before slash", strV + "<v value=\"x\" />"},
        {"v run end tag", strV + "<v value=\"x\"></v><v value=\"y\"/>"},
        {"v run not empty", strV + "<v value=\"x\">y</v>"},
        {"v run twice", strV + "<v value=\"x\" value=\"y\"/>"},
        {"v run hex", strV + "<v value-hex=\"41\"/><v value=\"2\"/>"},
        {"v run other attribute", strV + "<v valuex=\"1\"/>"},
        {"v run other element", strV + "<vv value=\"1\"/>"},
        {"v run then att", strV + strAtt},
        {"v run zero", strV + std::string("<v value=\"a\0b\"/>", 17)},
        {"v run slash only", strV + "<v value=\"x\"/"},
        {"v run cut", strV + "<v value=\"abc"},
        {"att run",
         strAtt + "<att name=\"\xB0\xA1\" value=\"\xB0\xA2\"/><att name=\"c\" value=\"\"/>" + strV},
        {"att run empty name", strAtt + "<att name=\"\" value=\"2\"/>"},
        {"att run same name", strAtt + "<att name=\"b\" value=\"2\"/><att name=\"a\" value=\"3\"/>"},
        {"att run value first", strAtt + "<att value=\"2\" name=\"b\"/>"},
        {"att run name entity", strAtt + "<att name=\"b&lt;\" value=\"2\"/>"},
        {"att run name only", strAtt + "<att name=\"b\"/>"},
        {"att run two blanks", strAtt + "<att name=\"b\"  value=\"2\"/>"},
        {"att run bad pair in value", strAtt + "<att name=\"b\" value=\"\xB0\x30\"/>"},
        {"att run not empty", strAtt + "<att name=\"b\" value=\"2\">x</att>"},
        // Right after the start tag the common form is read before anything else.
        {"att and v then att", strAtt + strV + "<att name=\"b\" value=\"2\"/>"},
        {"att and v then text", strAtt + strV + " x "},
        {"att and v then a node", strAtt + strV + "<node name=\"c\"/>"},
        {"att then att of a reference then v", strAtt + "<att name=\"b\" value=\"&amp;\"/>" + strV},
    };
    for (const CCase& list : arrLists) {
        // The list stands directly behind the root's start tag and directly before its end tag,
        // with no blanks between. A list that is cut short therefore runs on into the end tag: "v
        // run cut" leaves its value open, and the bytes of </node> follow inside the quotes.
        arr.push_back({list.m_strName, kDecl + kRoot + list.m_strBytes + "</node>"});
    }
    // Long lists, so that the smallest window ends inside them at many places;
    // names all distinct but for the last one of the second.
    std::string strMany;
    std::string strValues;
    // The 300 att elements come to about 10,000 bytes and the 300 v elements to about 7,200,
    // several times the smallest window of 2,048 bytes, so window ends fall inside names, values
    // and tags alike.
    for (int n = 0; n < 300; ++n) {
        strMany +=
            "<att name=\"k" + std::to_string(n) + "\" value=\"" + strGbkName + std::to_string(n) + "\"/>";
        // The two remainders vary both the length of a value and where its two-byte characters
        // start. For n = 0 the value is empty; for n = 34 it has 6 letters and 4 copies of the
        // name, 22 bytes. For n = 19 there are 5 letters before 4 copies, so the characters start
        // at odd offsets and one of them lies across the 16th and 17th bytes.
        strValues += "<v value=\"" + std::string(static_cast<std::size_t>(n % 7), 'x');
        for (int k = 0; k < n % 5; ++k) strValues += strGbkName;
        strValues += "\"/>";
    }
    arr.push_back({"long lists", kDecl + kRoot + strMany + strValues + "</node>"});
    // The name k7 was the eighth of the list and comes again as the last, about 10,000 bytes
    // later. The repeat has to be noticed although the window has long moved past the first one,
    // and both readers must place it alike.
    arr.push_back({"long lists same name", kDecl + kRoot + strMany + "<att name=\"k7\" value=\"\"/></node>"});
    // Enough names that the repeat check deals them into several parts.
    std::string strWide;
    // Names w0 to w8999 with empty values, about 250,000 bytes in all. They are all different, so
    // the first case built from them has no repeated name and the second has just the one added to
    // it.
    for (int n = 0; n < 9000; ++n) strWide += "<att name=\"w" + std::to_string(n) + "\" value=\"\"/>";
    arr.push_back({"many names", kDecl + kRoot + strWide + "</node>"});
    // The name w4321 repeats one from the middle of the list, at the greatest distance the end
    // allows. If the repeat check lost a name while dealing them into parts, this case would
    // differ from the reference.
    arr.push_back(
        {"many names same name", kDecl + kRoot + strWide + "<att name=\"w4321\" value=\"1\"/></node>"});
    return arr;
}

// The case with blanks, line ends or a comment of GBK characters after its first
// '>', so that what follows reaches the end of a window of 2,048 bytes.
std::vector<CCase> Cases()
{
    std::vector<CCase> arr;
    for (const CCase& snippet : Snippets()) {
        // The case goes in unchanged first. Most are shorter than any window and are then read
        // without crossing its end; the shifted copies below make the crossing.
        arr.push_back(snippet);
        // The first '>' is found as a byte, whatever it belongs to. In "declaration quote past
        // end" it lies inside the version's quotes, so the padding lands in that value and makes
        // another file of it. That does no harm to the test, since the two readers are compared on
        // the same bytes and not with the unshifted case.
        std::size_t nGt = snippet.m_strBytes.find('>');
        // Past the first window already: read across its end as it stands.
        if (nGt == std::string::npos || nGt + 64 > 2047) continue;
        // The number of bytes between the start of what follows the padding and offset 2047, the
        // last one in the smallest window. The steps let the window end after a few bytes of a tag
        // or well into it.
        for (int nBefore : {1, 2, 5, 9, 17, 33}) {
            for (int nKind = 0; nKind < 3; ++nKind) {
                // What follows the padding starts at offset 2047 - nBefore. After kDecl, whose '>'
                // is at offset 35, nBefore = 1 gives 2047 - 36 - 1 = 2010 bytes of padding, and
                // the rest starts at 36 + 2010 = 2046. The check above keeps nGt at 1983 or less,
                // so nPad is at least 30: the subtraction cannot wrap below zero, and a comment's
                // opening and closing marks fit.
                std::size_t nPad = 2047 - (nGt + 1) - static_cast<std::size_t>(nBefore);
                std::string strPad;
                if (nKind == 0) strPad.assign(nPad, ' ');
                if (nKind == 1) strPad.assign(nPad, '\n');
                if (nKind == 2) {
                    strPad = "<!--";
                    // Adds three bytes at a time, a two-byte character and a line end. At sizes 7,
                    // 28, 49 and so on the character is 0x81 0x40, whose second byte alone would
                    // be an '@'; elsewhere both bytes are above 0x7F. Lines and columns must thus
                    // be counted over characters of both sorts.
                    while (strPad.size() + 3 < nPad)
                        strPad += (strPad.size() % 7 == 0) ? "\x81\x40\n" : "\xB0\xA1\n";
                    // The loop stops between nPad - 3 and nPad - 1 bytes, so this cuts off at most
                    // two and leaves exactly the room for the closing mark. The cut can fall
                    // inside the last character and leave its lead byte right before the dashes.
                    strPad.resize(nPad - 3, ' ');
                    strPad += "-->";
                }
                std::string strBytes = snippet.m_strBytes;
                strBytes.insert(nGt + 1, strPad);
                // The kind and the distance go into the name, as in "good pad 2 17", because gtest
                // requires the names within one instantiation to be unique.
                arr.push_back(
                    {snippet.m_strName + " pad " + std::to_string(nKind) + " " + std::to_string(nBefore),
                     strBytes});
            }
        }
    }
    return arr;
}

// One test body serves both instantiations below, the cases written here and the files on disk.
// gtest makes a new fixture object for each test, so no two tests share a temporary directory.
class ReaderDiffTest : public ::testing::TestWithParam<CCase> {
protected:
    kaqvtest::CTempDir m_dir;
};

TEST_P(ReaderDiffTest, SameAnswerAsTheReference)
{
    const std::string strScratch = m_dir.File("saved");
    // The smallest window is the one the padding in Cases() is measured for; the other two read
    // the same bytes with the seam elsewhere or not reached at all. Data and size are passed
    // separately so that zero bytes stay part of the file. An empty text from Difference counts as
    // agreement, and any other text is shown in the failure. EXPECT rather than ASSERT lets the
    // remaining windows run after one has failed.
    for (std::size_t nWindow : {std::size_t(2048), std::size_t(4096), Trelis::kReadWindow})
        EXPECT_EQ(kaqvref::Difference(GetParam().m_strBytes.data(), GetParam().m_strBytes.size(), nWindow,
                                      strScratch),
                  "")
            << "window " << nWindow;
}

// The case names contain blanks, which gtest does not accept in a test's name, so they go through
// TestName first.
INSTANTIATE_TEST_SUITE_P(Snippets, ReaderDiffTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return kaqvtest::TestName(info.param.m_strName); });

// Every file the repository keeps for tests, seeds and examples.
std::vector<CCase> Files()
{
    std::vector<CCase> arr;
    // The folders are given relative to the source tree, so the result does not depend on the
    // directory the tests are started in.
    for (const char* pszFolder : {"tests/data", "fuzz/corpus", "examples"}) {
        std::filesystem::path folder(kaqvtest::SourcePath(pszFolder));
        // A folder that is not there adds no cases. Without this check the directory iterator
        // would throw while the tests are still being registered, and none would run.
        if (!std::filesystem::exists(folder)) continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            // Only regular files ending in exactly .xml are taken, at any depth; a file with
            // another extension is passed over without a word.
            if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
            // The path from the source root, not the bare file name, keeps files of the same name
            // in different folders apart.
            std::string strName = std::filesystem::relative(entry.path(), kaqvtest::SourcePath("")).string();
            // The whole content is held in the case from registration on, so a file changed during
            // the run does not alter its test.
            arr.push_back({strName, kaqvtest::ReadFile(entry.path().string())});
        }
    }
    return arr;
}

INSTANTIATE_TEST_SUITE_P(Files, ReaderDiffTest, ::testing::ValuesIn(Files()),
                         [](const auto& info) { return kaqvtest::TestName(info.param.m_strName); });

}  // namespace
