// forms: the small Win32 layer under urllist's window. An application
// object (forms/Application.h), forms built from a form definition
// (forms/FormDef.h) held as an RCDATA resource named after the form class
// in upper case (forms/Form.h), and three controls over the system's
// BUTTON and EDIT classes (forms/Controls.h), owned as components
// (forms/Component.h). This header brings in all of them.
//
//   class TForm1 : public forms::TForm {
//   public:
//     forms::TButton* Button1 = nullptr;
//     explicit TForm1(forms::TComponent* AOwner) : TForm(AOwner, u"TForm1") {
//       Publish(u"Button1", Button1);
//       Publish(u"Button1Click", &TForm1::Button1Click);
//     }
//     void Button1Click(forms::TObject* Sender);
//   };
//
// Event handlers run inside the message loop. No C++ exception crosses a
// window procedure: the layer catches it where it calls the handler (and
// again in every window procedure) and hands it to
// Application->HandleException.
#pragma once

#include "forms/Application.h"
#include "forms/Component.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/FormDef.h"
