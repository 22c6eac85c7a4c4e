// textconv: the project as lines for a line diff (git's diff.<driver>.textconv):
// the header, then every node in file order, one line for the node and one for
// each of its fields, in UTF-8 with control bytes escaped, so that a change of
// one value is a change of one line.
#include <string>
#include <unordered_map>

#include "KaQVSysData/SysData.h"
#include "cli/ExitCode.h"
#include "commands/Commands.h"
#include "merge/TreeSnapshot.h"
#include "nodes/NodeWalk.h"
#include "text/Encoding.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

std::string Value(const std::string& strName, const std::string& strGbk)
{
    return ShowText(ToUtf8(FieldText(strName, strGbk)));
}

class CLister : public CNodeVisitor {
public:
    explicit CLister(std::ostream& out) : m_out(out) {}

    bool Enter(const CWalkNode& node) override
    {
        m_arrNames.resize(static_cast<size_t>(node.m_nDepth) + 1);
        std::string strPlace = node.m_nDepth == 0 ? std::string("(data node)") : node.Shown();
        if (node.m_bShadowed) {
            int nOccurrence = ++m_arrNames[static_cast<size_t>(node.m_nDepth)]
                                    .try_emplace(node.m_pNode->NodeName().Str(), 1)
                                    .first->second;
            strPlace += " #" + std::to_string(nOccurrence);
        }
        m_arrNames.emplace_back();
        m_out << strPlace << " [" << KindName(node.m_nKind);
        if (!node.m_pNode->NodeIndex().IsEmpty())
            m_out << ' ' << ShowText(ToUtf8(node.m_pNode->NodeIndex().View()));
        m_out << "]\n";
        for (const CField& field : ReadFields(node.m_pNode, node.m_nKind)) {
            m_out << strPlace << ": " << ShowText(ToUtf8(FieldName(field.m_strName))) << " = "
                  << Value(field.m_strName, field.m_strValue) << '\n';
        }
        CheckOutput(m_out);
        return true;
    }

private:
    std::ostream& m_out;
    std::vector<std::unordered_map<std::string, int>> m_arrNames;  // per depth: names met twice or more
};

}  // namespace

int RunTextconv(const CCommandArgs& args, std::ostream& out)
{
    static_cast<void>(args);
    for (const CField& field : ReadHeader())
        out << "header: " << FieldName(field.m_strName) << " = " << Value(field.m_strName, field.m_strValue)
            << '\n';
    out << "header: createVersion = " << ShowText(ToUtf8(ISglComPar::Instance()->GetCreateVersion().View()))
        << '\n';
    CXMLBase* pData = DataNode();
    if (pData == nullptr) return ExitOk;
    CLister lister(out);
    CWalkOptions options;
    options.m_bShownOrder = false;
    WalkNodes(pData, CString(), std::string(), options, lister);
    return ExitOk;
}

}  // namespace kaqvtool
