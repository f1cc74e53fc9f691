// urllist.URL: an absolute URL as an immutable value, its fields as
// attributes. A URL holds the text that the record composes from the
// fields of what it was given (with user information and bookmark), and
// its fields are those of that text, so that str(), repr(), ==, hash and
// pickling all agree with the attributes.
#pragma once

#include <Python.h>

#include <string_view>

#include "python/Text.h"

namespace pyurllist {

extern PyTypeObject GURLType;

// The URL of AText (which may view AScratch.Text, not AScratch.Out nor
// AScratch.Composed) as a
// new reference. ATextObject, when not null, is an exact str that NewStr
// would make of AText: it becomes the URL's text when the composition
// gives AText back. Throws EIdURIException when AText has no protocol or
// no host.
PyObject* NewURL(TScratch& AScratch, std::u16string_view AText, PyObject* ATextObject);

} // namespace pyurllist
