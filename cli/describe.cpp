/*
 * Turns what the engine reports about a component into Json for the tool's output. DescribeItem
 * maps a kind code through kKinds to a name and dispatches to one per-kind builder, whose fields
 * are merged into an object that already holds the name and kind. InfoJson reads the component's
 * information interface, TreeJson mirrors the menu tree that the tree command prints, and the
 * change and transfer builders flatten engine results. AsText renders any of these Json values as
 * indented text. In the per-kind builders, optional data becomes JSON null or an empty array
 * rather than being left out.
 */
#include "cli/describe.h"

#include <algorithm>
#include <sstream>

#include "engine/dataset.h"
#include "engine/values.h"

namespace hartdd {

namespace {

// The single table behind both KindName and KindCode, so the names printed and the names accepted
// always match; ItemKinds in common.cpp lists the same seven names.
constexpr std::pair<std::int32_t, const char*> kKinds[] = {{host::kVariableKind, "variable"},
                                                           {host::kCommandKind, "command"},
                                                           {host::kMenuKind, "menu"},
                                                           {host::kMethodKind, "method"},
                                                           {host::kRelationKind, "relation"},
                                                           {host::kArrayKind, "array"},
                                                           {host::kCollectionKind, "collection"}};

// A present Variant goes through ValueToJson; for Variant values this non-template overload is
// chosen over the template below.
Json OrNull(const std::optional<host::Variant>& v) {
  return v ? engine::ValueToJson(*v) : Json(nullptr);
}

template <class T>
Json OrNull(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// An empty reference gives JSON null rather than a name or kind.
Json RefName(const host::Ptr<host::ItemRef>& ref) {
  return ref ? Json(ref->Name()) : Json(nullptr);
}
Json RefKind(const host::Ptr<host::ItemRef>& ref) {
  return ref ? Json(ref->Kind()) : Json(nullptr);
}

Json Variable(engine::Engine& e, const std::string& name) {
  auto v = e.DescribeVariable(name);
  Json j;
  j["valid"] = v->valid;
  j["label"] = OrNull(v->label);
  j["help"] = OrNull(v->help);
  // A missing class-flag set gives an empty list, and the class names are derived from that same
  // index list.
  j["classes"] = v->classFlags ? v->classFlags->SetIndices() : std::vector<int>{};
  j["classNames"] = engine::ClassNames(j["classes"].get<std::vector<int>>());
  j["handling"] = {{"read", v->readable}, {"write", v->writable}};
  Json type;
  const engine::TypeInfoObj* t = v->typeInfo.get();
  // Every type key is written even without type information, as null or as %G for the two formats,
  // so a variable's JSON always has the same type keys.
  type["code"] = t ? OrNull(t->typeCode) : Json(nullptr);
  type["codeName"] = t && t->typeCode ? Json(engine::TypeCodeName(*t->typeCode)) : Json(nullptr);
  type["size"] = t ? OrNull(t->size) : Json(nullptr);
  type["default"] = t ? OrNull(t->defaultValue) : Json(nullptr);
  type["displayFormat"] = t ? t->displayFormat : "%G";
  type["editFormat"] = t ? t->editFormat : "%G";
  type["min"] = t ? OrNull(t->Min()) : Json(nullptr);
  type["max"] = t ? OrNull(t->Max()) : Json(nullptr);
  type["topMask"] = t ? OrNull(t->topMask) : Json(nullptr);
  Json items = Json::array();
  Json bits = Json::array();
  if (t) {
    for (const auto& i : t->enumItems) {
      items.push_back({{"value", i->value}, {"description", i->description}, {"help", i->help}});
    }
    for (const auto& b : t->bitItems) {
      bits.push_back({{"mask", b->mask}, {"description", b->description}, {"help", b->help}});
    }
  }
  type["enum"] = std::move(items);
  type["bits"] = std::move(bits);
  j["type"] = std::move(type);
  j["unit"] = OrNull(v->unit);
  j["postEdit"] = OrNull(v->postEdit);
  j["postRead"] = OrNull(v->postRead);
  return j;
}

Json DataItems(const host::Ptr<engine::DataItemListObj>& list) {
  Json out = Json::array();
  if (!list) return out;
  for (const auto& d : list->items) {
    // Kind 0 is a constant and carries only its value; every other kind refers to an item and
    // carries the mask and the two flags.
    if (d->kind == 0) {
      out.push_back({{"kind", 0}, {"constant", d->constant}});
    } else {
      out.push_back({{"kind", d->kind},
                     {"ref", RefName(d->ref)},
                     {"mask", d->mask},
                     {"indexFlag", d->indexFlag},
                     {"infoFlag", d->infoFlag}});
    }
  }
  return out;
}

Json Command(engine::Engine& e, const std::string& name) {
  // Cleared first so that the diagnostics returned hold only what describing this command
  // produced.
  e.Diagnostics().clear();
  auto c = e.DescribeCommand(name);
  Json j;
  j["number"] = OrNull(c->number);
  j["operation"] = OrNull(c->operation);
  Json transactions = Json::array();
  if (c->transactions) {
    for (const auto& t : c->transactions->items) {
      transactions.push_back({{"number", t->number},
                              {"request", DataItems(t->request)},
                              {"reply", DataItems(t->reply)}});
    }
  }
  j["transactions"] = std::move(transactions);
  Json codes = Json::array();
  if (c->responseCodes) {
    for (const auto& r : c->responseCodes->items) {
      codes.push_back({{"value", r->value},
                       {"type", r->type},
                       {"description", r->description},
                       {"help", r->help}});
    }
  }
  j["responseCodes"] = std::move(codes);
  j["diagnostics"] = e.Diagnostics();
  return j;
}

Json Menu(engine::Engine& e, const std::string& name) {
  auto m = e.DescribeMenu(name);
  Json j;
  j["label"] = OrNull(m->label);
  Json items = Json::array();
  if (m->items) {
    for (const auto& i : m->items->items) {
      items.push_back(
          {{"ref", RefName(i->ref)}, {"refKind", RefKind(i->ref)}, {"readOnly", i->ReadOnly()}});
    }
  }
  j["items"] = std::move(items);
  return j;
}

Json Method(engine::Engine& e, const std::string& name) {
  auto m = e.DescribeMethod(name);
  Json j;
  j["label"] = OrNull(m->label);
  j["help"] = OrNull(m->help);
  j["flags"] = m->classFlags ? m->classFlags->SetIndices() : std::vector<int>{};
  j["valid"] = e.MethodValidity(name);
  return j;
}

Json Relation(engine::Engine& e, const std::string& name) {
  auto r = e.DescribeRelation(name);
  Json j;
  j["left"] = r->left ? r->left->Names() : std::vector<std::string>{};
  j["right"] = r->right ? r->right->Names() : std::vector<std::string>{};
  return j;
}

Json Array(engine::Engine& e, const std::string& name) {
  auto a = e.DescribeArray(name);
  Json elements = Json::array();
  if (a->elements) {
    for (const auto& el : a->elements->items) {
      elements.push_back({{"index", el->index},
                          {"ref", RefName(el->ref)},
                          {"refKind", RefKind(el->ref)},
                          {"description", el->description},
                          {"help", el->help}});
    }
  }
  Json j;
  j["elements"] = std::move(elements);
  return j;
}

Json Collection(engine::Engine& e, const std::string& name) {
  auto c = e.DescribeCollection(name);
  Json j;
  j["label"] = OrNull(c->label);
  j["help"] = OrNull(c->help);
  Json members = Json::array();
  if (c->members) {
    for (const auto& m : c->members->items) {
      members.push_back({{"name", m->name},
                         {"ref", RefName(m->ref)},
                         {"description", m->description},
                         {"help", m->help}});
    }
  }
  j["members"] = std::move(members);
  return j;
}

std::string Text(host::IKernelInformation& info,
                 host::HRESULT (host::IKernelInformation::*member)(std::string*)) {
  std::string s;
  (info.*member)(&s);
  return s;
}

Json Picture(host::HRESULT (host::IKernelInformation::*member)(host::IPicture**),
             host::IKernelInformation& info) {
  host::IPicture* p = nullptr;
  // A failed call or a null picture gives JSON null; the picture is released only after its width,
  // height and bit depth have been read.
  if (host::Failed((info.*member)(&p)) || !p) return nullptr;
  std::int32_t w = 0, h = 0, bpp = 0;
  p->Width(&w);
  p->Height(&h);
  p->BitsPerPixel(&bpp);
  p->Release();
  return {{"width", w}, {"height", h}, {"bitsPerPixel", bpp}};
}

}  // namespace

std::string KindName(std::int32_t kind) {
  for (const auto& [code, name] : kKinds) {
    if (code == kind) return name;
  }
  // A code not in the table prints as its number; for example, 99 gives "99".
  return std::to_string(kind);
}

std::optional<std::int32_t> KindCode(const std::string& name) {
  for (const auto& [code, n] : kKinds) {
    if (name == n) return code;
  }
  // nullopt for any name not in kKinds.
  return std::nullopt;
}

Json DescribeItem(engine::Engine& e, const std::string& name, std::int32_t kind) {
  Json j;
  j["name"] = name;
  j["kind"] = KindName(kind);
  Json body;
  switch (kind) {
    case host::kVariableKind:
      body = Variable(e, name);
      break;
    case host::kCommandKind:
      body = Command(e, name);
      break;
    case host::kMenuKind:
      body = Menu(e, name);
      break;
    case host::kMethodKind:
      body = Method(e, name);
      break;
    case host::kRelationKind:
      body = Relation(e, name);
      break;
    case host::kArrayKind:
      body = Array(e, name);
      break;
    case host::kCollectionKind:
      body = Collection(e, name);
      break;
    // An unknown kind leaves body null; iterating a null Json yields nothing, so the result holds
    // only name and kind.
    default:
      break;
  }
  for (auto& [k, v] : body.items()) j[k] = v;
  return j;
}

Json InfoJson(engine::Component& c) {
  using I = host::IKernelInformation;
  auto& info = c.info();
  Json j;
  j["loadedFrom"] = c.path();
  j["ManufacturerName"] = Text(info, &I::ManufacturerName);
  j["DeviceName"] = Text(info, &I::DeviceName);
  j["DeviceDescription"] = Text(info, &I::DeviceDescription);
  j["ServerName"] = Text(info, &I::ServerName);
  j["ServerPath"] = Text(info, &I::ServerPath);
  j["GetLocalVersion"] = Text(info, &I::GetLocalVersion);
  j["ExternalHelpFile"] = Text(info, &I::ExternalHelpFile);
  j["ManufacturerIcon"] = Picture(&I::ManufacturerIcon, info);
  j["DeviceIcon"] = Picture(&I::DeviceIcon, info);
  Json menus = Json::object();
  // Standard menu entries are read for ids 1 to 12; the extended entry and its description are
  // read only for index 0.
  for (int id = 1; id <= 12; ++id) {
    std::string s;
    info.StdMenuEntry(id, &s);
    menus[std::to_string(id)] = s;
  }
  j["StdMenuEntry"] = std::move(menus);
  std::string ext;
  info.ExtMenuEntry(0, &ext);
  j["ExtMenuEntry"] = {{"0", ext}};
  std::int32_t app = 0;
  std::string extName, extDescription;
  info.GetExtMenuDescription(0, &app, &extName, &extDescription);
  j["GetExtMenuDescription"] = {
      {"0", {{"ApplicationID", app}, {"Name", extName}, {"Description", extDescription}}}};
  return j;
}

Json TreeJson(const engine::TreeNode& node) {
  Json j;
  j["name"] = node.name;
  j["kind"] = KindName(node.kind);
  j["label"] = node.label;
  j["readOnly"] = node.readOnly;
  // Only variables carry value keys, only variables and methods carry validity, and only menus
  // recurse into items, so children of any other kind are not written.
  if (node.kind == host::kVariableKind) {
    j["valid"] = node.valid;
    j["value"] = engine::ValueToJson(node.value);
    j["shown"] = node.valueText;
  }
  if (node.kind == host::kMethodKind) j["valid"] = node.valid;
  if (node.kind == host::kMenuKind) {
    Json items = Json::array();
    for (const auto& c : node.children) items.push_back(TreeJson(c));
    j["items"] = std::move(items);
  }
  return j;
}

Json ItemJson(const engine::ItemInfo& item) {
  return {{"name", item.name}, {"kind", KindName(item.kind)}};
}

Json ChangesJson(const std::vector<engine::ValueChange>& changes,
                 const std::vector<std::string>& messages) {
  Json changed = Json::object();
  for (const auto& c : changes) {
    // Each changed name maps to a two-element array of before and after; if a name appears twice,
    // the later pair replaces the earlier.
    changed[c.name] = {engine::ValueToJson(c.before), engine::ValueToJson(c.after)};
  }
  Json out;
  out["changed"] = std::move(changed);
  // The messages key appears only when there is at least one message.
  if (!messages.empty()) out["messages"] = messages;
  return out;
}

Json TransferSummaryJson(const engine::TransferSummary& s) {
  Json j;
  j["ok"] = s.ok;
  j["abortCode"] = s.abortCode;
  j["abortMessage"] = s.abortMessage;
  j["error"] = s.error;
  j["restored"] = s.restored;
  j["variables"] = s.variables;
  j["notCarried"] = s.notCarried;
  j["commands"] = s.commands;
  j["bytesSent"] = s.bytesSent;
  j["bytesReceived"] = s.bytesReceived;
  j["milliseconds"] = s.time.count();
  j["messages"] = s.messages;
  return j;
}

// Renders Json as indented text: objects as "key: value" lines, arrays as "- " lines, each nesting
// level two spaces deeper.
std::string AsText(const Json& j, int indent) {
  std::ostringstream out;
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  // Texts as they read (an empty one as ""), a list of plain values on one line.
  auto plain = [](const Json& v) {
    return v.is_string() && !v.get_ref<const std::string&>().empty() ? v.get<std::string>()
                                                                     : v.dump();
  };
  auto scalar = [&plain](const Json& v) {
    if (!v.is_array() || v.empty()) return plain(v);
    std::string line;
    for (const auto& e : v) line += (line.empty() ? "" : ", ") + plain(e);
    return line;
  };
  // A value is simple when it fits on one line: a non-container, an empty container, or an array
  // of non-containers. For example, [1, "a"] prints as "1, a" on its key's line, while [[1]] is
  // written nested.
  auto simple = [](const Json& v) {
    return !v.is_structured() || v.empty() ||
           (v.is_array() &&
            std::all_of(v.begin(), v.end(), [](const Json& e) { return !e.is_structured(); }));
  };
  if (j.is_object()) {
    for (const auto& [k, v] : j.items()) {
      if (simple(v)) {
        out << pad << k << ": " << scalar(v) << "\n";
      } else {
        // A nested value goes on the following lines, two spaces further in.
        out << pad << k << ":\n" << AsText(v, indent + 2);
      }
    }
  } else if (j.is_array()) {
    for (const auto& v : j) {
      if (simple(v)) {
        out << pad << "- " << scalar(v) << "\n";
      } else {
        // For example, at indent 0 an element rendered as "  a: 1\n  b: 2\n" is cut by indent + 2
        // characters, giving "- a: 1\n  b: 2\n".
        const std::string inner = AsText(v, indent + 2);
        // The first line of the element takes the dash.
        out << pad << "- " << inner.substr(static_cast<std::size_t>(indent) + 2);
      }
    }
  } else {
    // A bare scalar at the top level becomes one padded line.
    out << pad << scalar(j) << "\n";
  }
  return out.str();
}

}  // namespace hartdd
