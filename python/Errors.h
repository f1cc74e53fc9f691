// The module's exceptions, its C++ exceptions turned into them at the edge
// of every function, and the binding of call arguments to parameters.
#pragma once

#include <Python.h>

#include <cstddef>
#include <initializer_list>

namespace pyurllist {

// urllist.URIError, a ValueError: the library could not do what was asked
// of this text. Made by MakeURIError, once, when the module loads.
extern PyObject* GURIError;
PyObject* MakeURIError();

// Sets the Python error for the C++ exception being handled: the library's
// own as URIError (with its message), pybind11's as pybind11 would, memory
// as MemoryError. Call only from a catch block.
void SetError() noexcept;

// AWork() as the body of a function that Python calls: its result, or
// nullptr with the Python error set for what it threw.
template <class F>
PyObject* Guarded(F&& AWork) noexcept {
  try {
    return AWork();
  } catch (...) {
    SetError();
    return nullptr;
  }
}

// The arguments of a METH_FASTCALL | METH_KEYWORDS call bound to the
// parameters ANames, in order: the first APositionalOnly only by position,
// the first ARequired required. AOut gets one borrowed reference per name,
// nullptr for one not given. Throws a TypeError worded as Python's own
// for too many, missing, repeated or unknown arguments.
struct TParameters {
  const char* Function;
  std::initializer_list<const char*> Names;
  std::size_t PositionalOnly;
  std::size_t Required;
};
void BindArguments(const TParameters& AParameters, PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames,
                   PyObject** AOut);

// A bool argument as Python's truth test reads it (None is false).
bool Truth(PyObject* AValue);

// A type of the module, defined once for the life of the process: a
// static type, which PyType_Ready completes, with one reference that is
// never given back. Its objects hold no references that could make a cycle.
inline PyTypeObject StaticType(const char* AName, Py_ssize_t ASize, destructor ADealloc, const char* ADoc) {
  PyTypeObject t{};
  t.ob_base.ob_base.ob_refcnt = 1;
  t.tp_name = AName;
  t.tp_basicsize = ASize;
  t.tp_dealloc = ADealloc;
  t.tp_flags = Py_TPFLAGS_DEFAULT;
  t.tp_doc = ADoc;
  return t;
}

} // namespace pyurllist
