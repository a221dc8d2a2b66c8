// Stands first on the include path of lr_framework_runtime, so that a header of QtPrintSupport reached there by
// its module path (<QtPrintSupport/...>), which the module's own include folder would not catch, stops the build.
#error "lr_framework_runtime shows nothing: QtPrintSupport belongs in lr_framework"
