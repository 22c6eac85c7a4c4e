// kaqvattdata._native: the project, its folders and items, for Python.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "Project.h"
#include "Text.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace kqpy {
namespace {

// One attribute record of an item.
struct CAttribute {
    py::str m_key;
    py::str m_name;
    py::str m_value;
    py::str m_flag;
};

// Each call reads the item again and returns a new list. Node() is called under the lock because
// it may look the node up again by path; it raises ValueError for a closed project and KeyError
// when the node has gone.
py::list Attributes(const CItem& item)
{
    CLibraryLock lock;
    CStringArray arrAtt;
    ReadAttList(item.Node(), arrAtt);
    py::list list;
    // Each record is four strings in the order flag, name, value, key, while CAttribute is filled
    // as key, name, value, flag: hence the offsets 3, 1, 2, 0. With ten strings, only the records
    // at 0 and 4 are taken, and the incomplete rest is left out.
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4)
        list.append(
            CAttribute{ToStr(arrAtt[i + 3]), ToStr(arrAtt[i + 1]), ToStr(arrAtt[i + 2]), ToStr(arrAtt[i])});
    return list;
}

py::str Value(const CItem& item, py::object key)
{
    // Keys are compared in the encoding the records hold, so the argument is converted once here
    // instead of each record's key in the loop. A key that cannot be converted raises before the
    // lock is taken.
    CString strKey = ToGbk(key, "key");
    CLibraryLock lock;
    CStringArray arrAtt;
    ReadAttList(item.Node(), arrAtt);
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        if (arrAtt[i + 3] == strKey) return ToStr(arrAtt[i + 2]);
    }
    throw py::key_error(py::cast<std::string>(py::repr(ToStr(item.Path()))) + " has no attribute keyed " +
                        py::cast<std::string>(py::repr(key)));
}

py::dict Section(const CItem& item)
{
    CLibraryLock lock;
    SectInfoStruct sect;
    py::dict dict;
    // An item without a section record gives an empty dict, not an error, so callers must test for
    // it before asking for a key.
    if (!ReadSection(item.Node(), sect)) return dict;
    dict["shape"] = ToStr(sect.m_strShape);
    dict["width"] = sect.m_dWidth;
    dict["height"] = sect.m_dHeight;
    dict["thick1"] = sect.m_dThick1;
    dict["thick2"] = sect.m_dThick2;
    dict["material"] = ToStr(sect.m_strMaterial);
    return dict;
}

py::dict Levels(const CItem& item)
{
    CLibraryLock lock;
    CStringArray arrAtt;
    ReadAttList(item.Node(), arrAtt);
    py::dict dict;
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        py::str key = ToStr(arrAtt[i + 3]);
        // The first record with a key wins, as in Value(); without the contains check a later
        // duplicate would overwrite it.
        if (IsLevelRecord(arrAtt, i) && !dict.contains(key)) dict[key] = ToStr(arrAtt[i + 2]);
    }
    return dict;
}

py::str IndexPath(const CItem& item)
{
    CLibraryLock lock;
    return ToStr(CIndexPaths().Of(item.Node(), item.Path()));
}

// Reads the folder anew at each call and keeps nothing, so the properties follow edits. Callers
// needing several facts should call it once and hold the result, as codes and __repr__ do.
CFolderFacts Facts(const CFolder& folder)
{
    CLibraryLock lock;
    return ReadFolder(folder.Node(), folder.Path());
}

py::str Name(const CNodeRef& node)
{
    CLibraryLock lock;
    return ToStr(node.Node()->NodeName());
}

// repr adds the quotes and doubles backslashes, so the path A\B is shown as 'A\\B'.
std::string Quoted(const CString& strPath) { return py::cast<std::string>(py::repr(ToStr(strPath))); }

// Two node objects are equal when they are of one kind and name the same path of the same project.
bool SameNode(py::object self, py::object other)
{
    // The exact type must match, so a Folder and an Item never compare equal. The check also has
    // to come before the casts: other may be any Python object, and casting a str to CNodeRef
    // would throw instead of giving False.
    if (!py::type::of(self).is(py::type::of(other))) return false;
    const auto& a = self.cast<const CNodeRef&>();
    const auto& b = other.cast<const CNodeRef&>();
    // Only the project's identity and the stored paths are compared; the tree is not read, so no
    // lock is taken and a closed project raises nothing.
    return &a.Project() == &b.Project() && a.Path() == b.Path();
}

std::string ProjectRepr(CProject& project)
{
    std::string strPath = py::cast<std::string>(py::repr(project.PathObject()));
    // Tested before Counts(), which needs the tree; the repr of a closed project should not raise.
    if (project.IsClosed()) return "<kaqvattdata.Project " + strPath + " (closed)>";
    auto [nFolders, nItems] = project.Counts();
    return "<kaqvattdata.Project " + strPath + ": " + std::to_string(nFolders) + " folders, " +
           std::to_string(nItems) + " items>";
}

// A table of the header and the counts, for notebooks.
std::string ProjectHtml(CProject& project)
{
    // Path and header texts may hold <, & or quotes; html.escape keeps them from being read as
    // markup.
    py::object escape = py::module_::import("html").attr("escape");
    auto text = [&](py::handle value) { return py::cast<std::string>(escape(py::str(value))); };
    std::string strHtml = "<div class=\"kaqvattdata-project\"><strong>kaqvattdata.Project</strong> <code>" +
                          text(project.PathObject()) + "</code>";
    if (project.IsClosed()) return strHtml + " (closed)</div>";
    auto [nFolders, nItems] = project.Counts();
    strHtml += "<table><tr><th>folders</th><td>" + std::to_string(nFolders) +
               "</td></tr><tr><th>items</th><td>" + std::to_string(nItems) + "</td></tr>";
    for (auto entry : project.Header())
        strHtml += "<tr><th>" + text(entry.first) + "</th><td>" + text(entry.second) + "</td></tr>";
    return strHtml + "</table></div>";
}

// Table gives the column names and the columns in the same order. pandas is imported only in this
// call, so the module loads without it.
py::object ToPandas(CProject& project, py::object folder)
{
    py::tuple table = project.Table(std::move(folder));
    py::list names = table[0];
    py::list columns = table[1];
    py::module_ pandas = py::module_::import("pandas");
    py::dict data;
    // Columns are keyed by position first, because a dict keyed by name would merge equal names:
    // for A, B, A the keys 0, 1, 2 keep three columns where names would leave two. The real names
    // are put on afterwards.
    for (size_t i = 0; i < columns.size(); ++i) data[py::int_(i)] = columns[i];
    py::object frame = pandas.attr("DataFrame")(data, "copy"_a = false);
    frame.attr("columns") = pandas.attr("Index")(names, "dtype"_a = "object");
    return frame;
}

}  // namespace
}  // namespace kqpy

// No class here has an init, so Python code gets objects only from open() and from what it
// returns. Failures reach Python as exceptions thrown by the methods: KeyError for a node or key
// not found, ValueError for a closed project or a refused edit.
PYBIND11_MODULE(_native, m)
{
    using namespace kqpy;
    m.doc() = "The native part of kaqvattdata; use the kaqvattdata package.";

    py::class_<CAttribute>(m, "Attribute", "One attribute record of an item.")
        .def_readonly("key", &CAttribute::m_key, "The record's key (what value() and set() name).")
        .def_readonly("name", &CAttribute::m_name, "The name shown to people.")
        .def_readonly("value", &CAttribute::m_value, "The value, as text.")
        .def_readonly("flag", &CAttribute::m_flag, "The record's flag (\"1\" on level records).")
        .def("__repr__",
             [](const CAttribute& a) {
                 return "Attribute(key=" + py::cast<std::string>(py::repr(a.m_key)) +
                        ", name=" + py::cast<std::string>(py::repr(a.m_name)) +
                        ", value=" + py::cast<std::string>(py::repr(a.m_value)) +
                        ", flag=" + py::cast<std::string>(py::repr(a.m_flag)) + ")";
             })
        .def("__eq__", [](const CAttribute& a, py::object other) {
            // Another type gives False here, before the cast that would throw for it.
            if (!py::isinstance<CAttribute>(other)) return false;
            const CAttribute& b = other.cast<const CAttribute&>();
            return a.m_key.equal(b.m_key) && a.m_name.equal(b.m_name) && a.m_value.equal(b.m_value) &&
                   a.m_flag.equal(b.m_flag);
        });

    // Must be registered before Folder and Item: pybind11 needs to know a base class before a
    // class derived from it. Both inherit path, name, project, __eq__ and __hash__.
    py::class_<CNodeRef>(m, "Node", "A node of a project; it keeps its project alive.")
        .def_property_readonly(
            "path", [](const CNodeRef& n) { return ToStr(n.Path()); },
            "Component path below the data node, names joined by \"\\\\\".")
        .def_property_readonly("name", &Name, "The node's own name (the last part of its path).")
        .def_property_readonly(
            "project", [](const CNodeRef& n) { return n.ProjectPtr(); }, "The project the node belongs to.")
        .def("__eq__", &SameNode)
        .def("__hash__", [](const CNodeRef& n) {
            // Built from the same two things SameNode compares, so equal nodes hash alike. The
            // type is not mixed in: a Folder and an Item of one path share a hash but are unequal.
            // The address cannot be reused while the node holds its project.
            return py::hash(py::make_tuple(reinterpret_cast<std::uintptr_t>(&n.Project()), ToStr(n.Path())));
        });

    py::class_<CFolder, CNodeRef>(m, "Folder",
                                  "A folder of component types, with colours and quota-library codes.")
        .def_property_readonly(
            "colour", [](const CFolder& f) { return Facts(f).m_nColor; },
            "Detail colour index: the folder's, else the definitions' default for its place, else 7.")
        .def_property_readonly(
            "main_colour", [](const CFolder& f) { return Facts(f).m_nMainColor; },
            "Main colour index, with the same fall-backs.")
        .def_property_readonly(
            "codes",
            [](const CFolder& f) {
                CFolderFacts facts = Facts(f);
                py::dict codes;
                codes["QD"] = ToStr(facts.m_strQd);
                codes["DE"] = ToStr(facts.m_strDe);
                return codes;
            },
            "Quota-library codes: {'QD': bill library, 'DE': quota library} ('' when not set).")
        .def("__repr__", [](const CFolder& f) {
            CFolderFacts facts = Facts(f);
            return "<kaqvattdata.Folder " + Quoted(f.Path()) + " colour " + std::to_string(facts.m_nColor) +
                   ">";
        });

    py::class_<CItem, CNodeRef>(m, "Item", "A component item with its attribute records.")
        .def_property_readonly("attributes", &Attributes, "The attribute records, in the file's order.")
        .def("value", &Value, "key"_a,
             "The value of the first record keyed key; KeyError when the item has none.")
        .def_property_readonly("section", &Section,
                               "The section record: shape, width, height, thick1, thick2, material "
                               "(empty when the item has none).")
        .def_property_readonly("levels", &Levels,
                               "Level records (flag \"1\", key holding \"LE_\"): key to value.")
        .def_property_readonly("index_path", &IndexPath,
                               "The definitions' index path of the item ('' when its folder has none).")
        .def("__repr__", [](const CItem& i) {
            return "<kaqvattdata.Item " + Quoted(i.Path()) + ": " + std::to_string(py::len(Attributes(i))) +
                   " attributes>";
        });

    // The shared_ptr holder must stay: node objects are made with shared_from_this() and share
    // ownership with Python, so the project lives until the last of them goes. __exit__ closes the
    // project whether or not an exception came, and returns nothing, so the exception goes on.
    py::class_<CProject, std::shared_ptr<CProject>>(m, "Project",
                                                    "An open project file: its header, folders and items, "
                                                    "edits in memory, and saves. Independent of every other "
                                                    "open project.")
        .def_property_readonly("path", &CProject::PathObject, "The file as given to open().")
        .def_property_readonly("closed", &CProject::IsClosed, "Whether close() was called.")
        .def_property_readonly("header", &CProject::Header,
                               "The seven header values, keyed as `kaqv-attdata header --json` names them.")
        .def("folders", &CProject::Folders, "folder"_a = py::none(),
             "Folders below folder (the data node when None), at every depth, in listing order.")
        .def("items", &CProject::Items, "folder"_a = py::none(),
             "Items below folder (the data node when None), items below items included, in listing order.")
        .def("item", &CProject::Item, "path"_a,
             "The item at path; KeyError naming the path when none is there.")
        .def(
            "find", &CProject::FindItems, "name"_a = py::none(), "attr"_a = py::none(),
            "folder"_a = py::none(),
            "Items whose name matches the glob name and that pass every attribute test of attr "
            "(\"KEY\", \"KEY=V\", \"KEY>N\", \"KEY<N\", \"KEY<=N\", \"KEY>=N\", \"KEY~RE\" with RE2 syntax).")
        .def("to_pandas", &ToPandas, "folder"_a = py::none(),
             "A pandas DataFrame with the rows, their order and the columns of `kaqv-attdata export`, "
             "every cell a str.")
        .def("set", &CProject::Set, "path"_a, "key"_a, "value"_a,
             "Sets the value of the item's first record keyed key; KeyError when there is none.")
        .def("add", &CProject::Add, "parent"_a, "name"_a = py::none(),
             "Adds an item below parent, its name made unique (the definitions' default when None); the new "
             "Item.")
        .def("rename", &CProject::Rename, "path"_a, "name"_a,
             "Renames the node, the name made unique among its siblings; the renamed node.")
        .def("copy", &CProject::Copy, "src"_a, "dst"_a, "name"_a = py::none(),
             "Copies src with its subtree as the last child of dst; the copy.")
        .def("move", &CProject::Move, "src"_a, "dst"_a, "name"_a = py::none(),
             "Moves src with its subtree to be the last child of dst; the moved node. ValueError for a move "
             "into itself.")
        .def("delete", &CProject::Delete, "path"_a, "Deletes the node with its subtree.")
        .def("save", &CProject::Save, "path"_a = py::none(),
             "Writes the project atomically, holding the file's edit lock; over the opened file when None.")
        .def("close", &CProject::Close, "Lets the tree go; the project and its nodes can no longer be used.")
        .def("__enter__", [](std::shared_ptr<CProject> p) { return p; })
        .def("__exit__", [](CProject& p, py::args) { p.Close(); })
        .def("__repr__", &ProjectRepr)
        .def("_repr_html_", &ProjectHtml);

    m.def("open", &CProject::Open, "path"_a, "sysdata"_a = py::none(),
          "Reads a project file. sysdata: a definitions file (shared by every open project); None keeps "
          "those read before, or reads the installed ones.");
    m.attr("_source_sysdata") = KAQV_SOURCE_SYSDATA;
    // Both setters store values that open() depends on: the default definitions are looked up when
    // sysdata is None and none were read, and the error class is called for a damaged file. They
    // must run before the first open().
    m.def("_set_default_sysdata", &SetDefaultSysdata);
    m.def("_set_error_class", &SetErrorClass);
}
