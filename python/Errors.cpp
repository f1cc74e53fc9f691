/*
 * Turns C++ exceptions into Python errors and binds the arguments of a fast call to named
 * parameters. MakeURIError has to run first, because the class it stores in GURIError is what
 * SetMessage and SetURIError raise. After that a body run by Guarded may simply throw: SetError
 * rethrows what is in flight and picks the Python type by the C++ type. BindArguments and Truth
 * report bad input the same way, by throwing pybind11 exceptions.
 */
#include "python/Errors.h"

#include <pybind11/pybind11.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "python/Text.h"
#include "rtl/ErrorCode.h"
#include "rtl/Exception.h"
#include "uri/IdURI.h"

namespace py = pybind11;

namespace pyurllist {

// Null until MakeURIError has run; the same pointer is returned to its caller, with no reference
// added.
PyObject* GURIError = nullptr;

PyObject* MakeURIError() {
  // code is a class attribute, so that an instance made in Python has it.
  const py::dict attributes;
  attributes["code"] = py::none();
  GURIError = PyErr_NewExceptionWithDoc(
      "urllist.URIError",
      "The library could not do what was asked of a text: compose a URL without protocol or host,\n"
      "with a field that would make another URL, or from an unknown key; encode a lone surrogate;\n"
      "resolve against a base without scheme. A ValueError. str() is the library's message, which\n"
      "says which; code names the error for programs with the stable name urlkit prints\n"
      "(\"host-empty\"), or is None for one made by hand.",
      PyExc_ValueError, attributes.ptr());
  if (GURIError == nullptr) throw py::error_already_set();
  return GURIError;
}

namespace {

void SetMessage(PyObject* AType, const rtl::Exception& AError) noexcept {
  try {
    const py::object message = py::reinterpret_steal<py::object>(NewStr(AError.Message()));
    PyErr_SetObject(AType, message.ptr());
  } catch (...) {
    // The message could not be made; PyUnicode_New has set MemoryError.
  }
}

// A URIError with the library's message and, where the library names the
// error, its stable name as code ("host-empty"), for programs to match.
void SetURIError(const rtl::Exception& AError) noexcept {
  if (AError.Code() == rtl::TErrorCode::Unspecified) return SetMessage(GURIError, AError);
  const std::string_view name = rtl::ErrorCodeName(AError.Code());
  try {
    const py::object message = py::reinterpret_steal<py::object>(NewStr(AError.Message()));
    // The instance is built here, not left to PyErr_SetObject, so that code can be set on it;
    // there it hides the None of the class, which an error with an unspecified code keeps.
    const py::object error = py::reinterpret_borrow<py::object>(GURIError)(message);
    error.attr("code") = py::str(name.data(), name.size());
    PyErr_SetObject(GURIError, error.ptr());
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (...) {
    PyErr_NoMemory();
  }
}

} // namespace

// The bare throw needs an exception in flight, else the program terminates. Handlers are tried in
// order, so the narrower types stand before rtl::Exception and std::exception.
void SetError() noexcept {
  try {
    throw;
  } catch (py::error_already_set& e) {
    e.restore();
  } catch (const py::builtin_exception& e) {
    e.set_error();
  } catch (const IdURI::EIdException& e) {
    SetURIError(e);
  } catch (const rtl::EArgumentException& e) {
    SetURIError(e);
  } catch (const rtl::Exception& e) {
    // A library error of neither kind above, such as psl::EPublicSuffixList, becomes a
    // RuntimeError and carries no code.
    SetMessage(PyExc_RuntimeError, e);
  } catch (const std::bad_alloc&) {
    PyErr_NoMemory();
  } catch (const std::exception& e) {
    PyErr_SetString(PyExc_RuntimeError, e.what());
  } catch (...) {
    PyErr_SetString(PyExc_RuntimeError, "unknown C++ exception");
  }
}

void BindArguments(const TParameters& AParameters, PyObject* const* AArgs, Py_ssize_t ANargs, PyObject* AKwnames,
                   PyObject** AOut) {
  auto fail = [&](const std::string& AWhat) {
    throw py::type_error(AParameters.Function + std::string("() ") + AWhat);
  };
  auto named = [&](std::size_t AIndex) { return "'" + std::string(AParameters.Names.begin()[AIndex]) + "'"; };
  const std::size_t count = AParameters.Names.size();
  const std::size_t given = static_cast<std::size_t>(PyVectorcall_NARGS(static_cast<std::size_t>(ANargs)));
  if (given > count)
    fail("takes at most " + std::to_string(count) + " arguments (" + std::to_string(given) + " given)");
  // AOut needs one slot per name. Null marks a slot as free, which the checks for repeated and
  // missing arguments below rely on.
  for (std::size_t i = 0; i < count; ++i) AOut[i] = i < given ? AArgs[i] : nullptr;
  const Py_ssize_t keywords = AKwnames ? PyTuple_GET_SIZE(AKwnames) : 0;
  for (Py_ssize_t k = 0; k < keywords; ++k) {
    PyObject* keyword = PyTuple_GET_ITEM(AKwnames, k);
    std::size_t i = 0;
    while (i < count && PyUnicode_CompareWithASCIIString(keyword, AParameters.Names.begin()[i]) != 0) ++i;
    // A positional-only name given as a keyword counts as unknown.
    if (i == count || i < AParameters.PositionalOnly)
      fail("got an unexpected keyword argument " + std::string(py::str(py::repr(keyword))));
    if (AOut[i] != nullptr) fail("got multiple values for argument " + named(i));
    // Keyword values lie after the positional ones: with 1 positional argument the first keyword's
    // value is AArgs[1].
    AOut[i] = AArgs[given + static_cast<std::size_t>(k)];
  }
  for (std::size_t i = 0; i < AParameters.Required; ++i)
    if (AOut[i] == nullptr) fail("missing required argument " + named(i) + " (pos " + std::to_string(i + 1) + ")");
}

bool Truth(PyObject* AValue) {
  const int truth = PyObject_IsTrue(AValue);
  if (truth < 0) throw py::error_already_set();
  return truth != 0;
}

} // namespace pyurllist
