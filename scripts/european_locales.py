"""The locales of the EU's, the EEA's and EFTA's languages with their
countries: where the currency table's symbols come from, and what the forms
test formats numbers in."""

EUROPEAN_LOCALES = [
    # EU
    "bg_BG", "cs_CZ", "da_DK", "de_AT", "de_BE", "de_DE", "de_LU", "el_CY", "el_GR",
    "en_IE", "en_MT", "es_ES", "et_EE", "fi_FI", "fr_BE", "fr_FR", "fr_LU", "ga_IE",
    "hr_HR", "hu_HU", "it_IT", "lb_LU", "lt_LT", "lv_LV", "mt_MT", "nl_BE", "nl_NL",
    "pl_PL", "pt_PT", "ro_RO", "sk_SK", "sl_SI", "sv_FI", "sv_SE", "tr_CY",
    # EEA
    "de_LI", "is_IS", "nb_NO", "nn_NO",
    # EFTA: Switzerland
    "de_CH", "fr_CH", "it_CH", "rm_CH",
]
