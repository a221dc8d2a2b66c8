// Stands first on the include path of lr_framework_runtime, so that a header of QtCharts reached there by
// its module path (<QtCharts/...>), which the module's own include folder would not catch, stops the build.
#error "lr_framework_runtime shows nothing: QtCharts belongs in lr_framework"
